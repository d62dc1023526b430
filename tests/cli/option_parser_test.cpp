// The tool's option parser, on a table of its own.
#include "option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::cli {
namespace {

// Checks the option parser and its help text against one small table, which has a switch and an
// option with a value, each with and without a letter. Parse runs the parser with kSpec and
// returns its result beside the arguments it filled in, and the parsing tests read both: an empty
// result means the words were accepted, 2 that they were refused. The help test formats the same
// table, so a changed entry here changes its expected text too.
constexpr Option kOptions[] = {
    {"flag", "", "a switch"},
    {"value", "TEXT", "an option with a value\nover two lines"},
    {"zero", "", "a switch with a letter", '0'},
    {"count", "N", "a value with a letter", 'n'},
};
constexpr CommandSpec kSpec{"test", "[OPTIONS] WORD...", "Tests the parser.\n", kOptions, "The end.\n"};

struct Parsed {
  std::optional<int> done;
  ParsedArgs args;
};

Parsed Parse(const std::vector<std::string_view>& words) {
  Parsed p;
  p.done = ParseArgs(kSpec, words, p.args);
  return p;
}

TEST(OptionParser, ReadsEveryFormOfAnOption) {
  // Twelve words make ten items, as "v1" and "3" are taken as values of the options before them.
  // Only the first "=" splits a word, so "--value=v2=x" gives "v2=x".
  const std::vector<std::string_view> words = {"a",  "--flag", "--value", "v1",  "-",        "--value=v2=x",
                                               "-0", "-n",     "3",       "-n4", "--value=", "b"};
  const Parsed p = Parse(words);
  ASSERT_FALSE(p.done);
  EXPECT_TRUE(p.args.Has("flag"));
  EXPECT_TRUE(p.args.Has("zero"));
  EXPECT_EQ(p.args.Values("value"), (std::vector<std::string_view>{"v1", "v2=x", ""}));
  // The last of several values counts, here the empty one from "--value=".
  EXPECT_EQ(p.args.Value("value"), "");
  EXPECT_EQ(p.args.Values("count"), (std::vector<std::string_view>{"3", "4"}));
  EXPECT_EQ(p.args.Positionals(), (std::vector<std::string_view>{"a", "-", "b"}));
  EXPECT_EQ(p.args.PositionalsBeforeDashDash(), 3u);
  // Options and positionals keep the order they were given in.
  ASSERT_EQ(p.args.Items().size(), 10u);
  EXPECT_EQ(p.args.Items()[0].option, nullptr);
  EXPECT_EQ(p.args.Items()[2].value, "v1");
  EXPECT_EQ(p.args.Items()[3].value, "-");
}

TEST(OptionParser, DoubleDashEndsTheOptions) {
  const Parsed p = Parse({"x", "--flag", "--", "--value", "--help", "-0"});
  ASSERT_FALSE(p.done);
  EXPECT_TRUE(p.args.Has("flag"));
  EXPECT_FALSE(p.args.Has("value"));
  EXPECT_EQ(p.args.Positionals(), (std::vector<std::string_view>{"x", "--value", "--help", "-0"}));
  EXPECT_EQ(p.args.PositionalsBeforeDashDash(), 1u);
  EXPECT_FALSE(p.args.Value("count"));
}

TEST(OptionParser, AWrongArgumentEndsWithTwo) {
  // "--fla" shows that a shortened name is not taken for "--flag".
  const std::vector<std::vector<std::string_view>> cases = {
      {"--bogus"}, {"-x"}, {"--flag=1"}, {"-0x"}, {"--value"}, {"a", "-n"}, {"--"}, {"--fla"},
  };
  for (const auto& words : cases) {
    if (words == std::vector<std::string_view>{"--"}) continue;  // a lone "--" is fine
    EXPECT_EQ(Parse(words).done, 2) << ::testing::PrintToString(words);
  }
  EXPECT_FALSE(Parse({"--"}).done);
}

TEST(OptionParser, HelpIsWrittenFromTheTable) {
  // "-h, --help" is not in kOptions: HelpText adds it.
  const std::string help = HelpText(kSpec);
  EXPECT_EQ(help,
            "usage: quillon test [OPTIONS] WORD...\n"
            "\n"
            "Tests the parser.\n"
            "\n"
            "options:\n"
            "      --flag        a switch\n"
            "      --value TEXT  an option with a value\n"
            "                    over two lines\n"
            "  -0, --zero        a switch with a letter\n"
            "  -n, --count N     a value with a letter\n"
            "  -h, --help        show this help and exit\n"
            "\n"
            "The end.\n");
}

}  // namespace
}  // namespace quillon::cli
