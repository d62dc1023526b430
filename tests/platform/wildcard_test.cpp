#include "quillon/platform/wildcard.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillon::platform {
namespace {

struct Case {
  const char* mask;
  const char* name;
  bool matches;
};

TEST(WildcardMask, FollowsTheFileNameRules) {
  const Case cases[] = {
      // "*.*" and runs of "*" match every name, with or without a dot.
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.*", "a.b.c", true},
      {"*", "", true},
      {"**", "x", true},
      // Any other mask stands for itself apart from the wildcards.
      {"*.txt", "notes.txt", true},
      {"*.txt", "notes.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.txt", ".txt", true},
      {"*.txt", "txt", false},
      {"a*.*", "abc", false},
      {"a*.*", "abc.d", true},
      {"*.", "abc", false},
      {"REPORT.TXT", "report.txt", true},
      {"report.txt", "report.txt2", false},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"[ab]", "a", false},  // no character classes
      {"[ab]", "[AB]", true},
      // "?" is one character: one code point, not one byte.
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"?.txt", "\xC3\xA9.txt", true},          // é
      {"?.txt", "\xE2\x82\xAC.txt", true},      // €
      {"?.txt", "\xF0\x9F\x98\x80.txt", true},  // an emoji
      {"??.txt", "\xC3\xA9.txt", false},
      {"?", "\xC3", true},  // a byte that is not UTF-8 is one character
      {"??", "\xC3\x28", true},
      // Letters match without regard to case beyond ASCII too.
      {"\xC3\x89T\xC3\x89.*", "\xC3\xA9t\xC3\xA9.md", true},  // ÉTÉ / été
      {"*\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2",
       "x\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", true},  // ПРИВЕТ
      {"\xCE\xA3*", "\xCF\x83igma", true},                          // Σ / σ
      {"\xC3\x97", "\xC3\xB7", false},                              // × is not the capital of ÷
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMask(c.mask).Matches(c.name), c.matches)
        << "mask '" << c.mask << "' name '" << c.name << "'";
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << "mask '" << c.mask << "' name '" << c.name << "'";
  }
}

// Over ASCII the rules are those of fnmatch without special treatment of dots, letter case
// ignored, apart from "*.*", which also matches names without a dot.
TEST(WildcardMask, AgreesWithFnmatchOnAsciiNames) {
  std::mt19937 random(20240607);
  auto text = [&](const char* alphabet, size_t max_length) {
    std::string t;
    const size_t length = random() % (max_length + 1);
    const size_t letters = std::char_traits<char>::length(alphabet);
    for (size_t i = 0; i < length; ++i) t += alphabet[random() % letters];
    return t;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string mask = text("aB*?.", 6);
    const std::string name = text("abAB.", 7);
    if (mask == "*.*") continue;
    const bool expected = ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    ASSERT_EQ(WildcardMask(mask).Matches(name), expected) << "mask '" << mask << "' name '" << name << "'";
  }
}

TEST(WildcardMask, TellsWhetherItMatchesEverythingOrIsLiteral) {
  EXPECT_TRUE(WildcardMask("*.*").MatchesEverything());
  EXPECT_TRUE(WildcardMask("***").MatchesEverything());
  EXPECT_FALSE(WildcardMask("*.txt").MatchesEverything());
  EXPECT_TRUE(WildcardMask("a.txt").IsLiteral());
  EXPECT_FALSE(WildcardMask("a?.txt").IsLiteral());
}

}  // namespace
}  // namespace quillon::platform
