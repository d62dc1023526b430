#include "quillon/platform/wildcard.h"

#include <gtest/gtest.h>

#include <string>

#include "support/wildcard_cases.h"

namespace quillon::platform {
namespace {

using Case = test::WildcardCase;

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

TEST(WildcardMask, FollowsTheRulesOfFnmatchOnAsciiNames) {
  for (const test::WildcardCase& c : test::kAsciiWildcardCases) {
    EXPECT_EQ(WildcardMask(c.mask).Matches(c.name), c.matches)
        << "mask '" << c.mask << "' name '" << c.name << "'";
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
