// How the tool writes names that hold more than printable text.
#include "name_escaping.h"

#include <gtest/gtest.h>

#include <string>

#include "quillon/rtl/path_syntax.h"

namespace quillon::cli {
namespace {

// Where the backslash is the path delimiter (Windows), paths are written as they are.
const bool kBackslashIsDelimiter = rtl::PathDelim() == '\\';

TEST(NameEscaping, EachFormForEachKindOfName) {
  struct Case {
    std::string name;
    std::string shell;     // ShellQuoted
    std::string field;     // FieldEscaped, not for a terminal
    std::string terminal;  // FieldEscaped for a terminal
  };
  const Case cases[] = {
      {"plain name.txt", "plain name.txt", "plain name.txt", "plain name.txt"},
      {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"new\nline.txt", "'new'$'\\n''line.txt'", "new\\nline.txt", "new\\nline.txt"},
      {"\nfirst", "$'\\n''first'", "\\nfirst", "\\nfirst"},
      {"last\t", "'last'$'\\t'", "last\\t", "last\\t"},
      {"it's\x1b", "'it'\\''s'$'\\033'", "it's\\033", "it's\\033"},
      {"bad\xff\xfe", "'bad'$'\\377\\376'", "bad\xff\xfe", "bad\\377\\376"},
      {"c1\xc2\x9b", "'c1'$'\\302\\233'", "c1\xc2\x9b", "c1\\302\\233"},
      {"del\x7f", "'del'$'\\177'", "del\\177", "del\\177"},
      {"overlong\xc0\xaf", "'overlong'$'\\300\\257'", "overlong\xc0\xaf", "overlong\\300\\257"},
      {"surrogate\xed\xa0\x80", "'surrogate'$'\\355\\240\\200'", "surrogate\xed\xa0\x80",
       "surrogate\\355\\240\\200"},
      {"cut\xe2\x82", "'cut'$'\\342\\202'", "cut\xe2\x82", "cut\\342\\202"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellQuoted(c.name), c.shell) << c.name;
    EXPECT_EQ(FieldEscaped(c.name, false), c.field) << c.name;
    EXPECT_EQ(FieldEscaped(c.name, true), c.terminal) << c.name;
    EXPECT_EQ(Quoted(c.name), c.shell == c.name ? "'" + c.name + "'" : c.shell);
  }
}

TEST(NameEscaping, ABackslashIsDoubledUnlessItIsThePathDelimiter) {
  const std::string path = "C:\\Users\\me\\notes.txt";
  const std::string doubled = "C:\\\\Users\\\\me\\\\notes.txt";
  EXPECT_EQ(ShellQuoted(path), path);
  EXPECT_EQ(FieldIsPlain(path), kBackslashIsDelimiter);
  for (const bool terminal : {false, true})
    EXPECT_EQ(FieldEscaped(path, terminal), kBackslashIsDelimiter ? path : doubled);
  // A control character is escaped on every system; the backslash beside it as above.
  EXPECT_EQ(FieldEscaped("a\\b\tc", false), kBackslashIsDelimiter ? "a\\b\\tc" : "a\\\\b\\tc");
}

TEST(NameEscaping, MessagesCarryNoControlCharacter) {
  EXPECT_EQ(Printable("cannot find 'caf\xc3\xa9 a\\b': no such file"),
            "cannot find 'caf\xc3\xa9 a\\b': no such file");
  EXPECT_EQ(Printable("cannot find 'x\x1b]0;owned\x07\x1b[2J\nfake\xff\xc2\x9b'"),
            "cannot find 'x\\033]0;owned\\a\\033[2J\\nfake\\377\\302\\233'");
}

TEST(NameEscaping, TextsInQuotesAsCWritesThem) {
  EXPECT_EQ(TextQuoted(""), "\"\"");
  EXPECT_EQ(TextQuoted("say \"hi\"\\n"), "\"say \\\"hi\\\"\\\\n\"");
  EXPECT_EQ(TextQuoted("two\nlines\x1b\xff caf\xc3\xa9"), "\"two\\nlines\\033\\377 caf\xc3\xa9\"");
}

TEST(NameEscaping, ChecksumNamesAsSha256sumWritesThem) {
  bool escaped = true;
  EXPECT_EQ(ChecksumEscaped("plain", escaped), "plain");
  EXPECT_FALSE(escaped);
  // A line holding a newline is marked and every backslash on it doubled, so it reads back.
  EXPECT_EQ(ChecksumEscaped("a\\b\nc\rd", escaped), "a\\\\b\\nc\\rd");
  EXPECT_TRUE(escaped);
  EXPECT_EQ(ChecksumEscaped("dir\\file", escaped), kBackslashIsDelimiter ? "dir\\file" : "dir\\\\file");
  EXPECT_EQ(escaped, !kBackslashIsDelimiter);
}

}  // namespace
}  // namespace quillon::cli
