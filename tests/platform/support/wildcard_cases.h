// Masks over ASCII names with the results the matcher must give: the rules of fnmatch with
// letter case ignored and no special treatment of dots (apart from "*.*", which is not among
// them). The POSIX tests check the table against fnmatch itself.
#pragma once

namespace quillon::test {

struct WildcardCase {
  const char* mask;
  const char* name;
  bool matches;
};

inline constexpr WildcardCase kAsciiWildcardCases[] = {
    {"a*", "A", true},       {"a*", "", false},        {"*a", "BA", true},     {"*a", "ab", false},
    {"?b", "Ab", true},      {"?b", "b", false},       {"a?b", "a.b", true},   {"a?b", "ab", false},
    {"*.?", "a.b", true},    {"*.?", "a.", false},     {"*.", "a.", true},     {"*.", "a", false},
    {".*", ".a", true},      {".*", "a.b", false},     {"a.*", "A.", true},    {"a.*", "ab.", false},
    {"*?", "", false},       {"*?", "a", true},        {"?*?", "a", false},    {"?*?", "ab", true},
    {"*b*", "aaa", false},   {"*b*", "aBa", true},     {"B*B", "b", false},    {"B*B", "bb", true},
    {"*.*.*", "a.b", false}, {"*.*.*", "a.b.c", true}, {"a**?", "a", false},   {"a**?", "ab", true},
    {"..", "..", true},      {"?", ".", true},         {"*", ".hidden", true}, {"*a*b", "abab", true},
    {"*a*b", "abba", false}, {"a*a", "a", false},      {"a*a", "aa", true},    {"??", "a.", true},
    {"?.?", "a.b", true},    {"?.?", ".b", false},     {"*B.", "ab.", true},   {"*B.", "ab.a", false},
    {"A?*.*", "a.b", false}, {"A?*.*", "ab.b", true},  {"**.**", "x.", true},  {"*?*?*", "a", false},
};

}  // namespace quillon::test
