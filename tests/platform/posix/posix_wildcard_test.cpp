// fnmatch as a second oracle for the wildcard matcher, over the shared table and over random
// ASCII masks and names.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "quillon/platform/wildcard.h"
#include "support/wildcard_cases.h"

namespace quillon::platform {
namespace {

bool Fnmatch(const std::string& mask, const std::string& name) {
  return ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

TEST(WildcardMaskOnPosix, TheTableOfCasesAgreesWithFnmatch) {
  for (const test::WildcardCase& c : test::kAsciiWildcardCases)
    EXPECT_EQ(Fnmatch(c.mask, c.name), c.matches) << "mask '" << c.mask << "' name '" << c.name << "'";
}

TEST(WildcardMaskOnPosix, AgreesWithFnmatchOnRandomAsciiNames) {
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
    if (mask == "*.*") continue;  // matches names without a dot too
    ASSERT_EQ(WildcardMask(mask).Matches(name), Fnmatch(mask, name))
        << "mask '" << mask << "' name '" << name << "'";
  }
}

}  // namespace
}  // namespace quillon::platform
