// TCRC: its published properties, the text and file paths, the file errors, and a stored
// form applying InitValue, Strings, FileName and CRC in that order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "quillon/crc.h"
#include "quillon/platform/file_input.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "support/fake_file_input.h"
#include "support/system_error_codes.h"
#include "support/temp_tree.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::FakeFileInput;

// Both go over tens of megabytes in a test program built without optimisation: plain pointers,
// not a call per byte.
uint32_t Reference(uint32_t crc, const std::string& bytes) {
  // The result is the raw CRC register with no final inversion. "abc" from 0xFFFFFFFF therefore
  // gives 0xCADBBE3D, the complement of the usual CRC-32 value 0x352441C2. The literal values in
  // the tests below pin the algorithm independently of this table.
  const uint32_t* table = Crc32Table.data();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The low byte of the register, mixed with the next input byte, picks the table entry, and the
  // other three bytes move down. With no bytes the loop does not run and the start value comes
  // back unchanged.
  for (const auto* end = p + bytes.size(); p != end; ++p) crc = table[(*p ^ crc) & 0xFF] ^ (crc >> 8);
  return crc;
}

// The same size and seed give the same bytes, so a test may call this once to write a file and
// again to compute the expected value.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i += 4) {  // four bytes from each number drawn
    const auto value = static_cast<uint32_t>(rng());
    // The last draw may be needed in part: for n = 2049 the final step has i = 2048 and copies one
    // byte. Copying four would write past the end of the string.
    std::memcpy(s.data() + i, &value, std::min<size_t>(4, n - i));
  }
  return s;
}

// Files held in memory; any call can be made to fail, and every call is recorded.

TEST(TCRC, StartsWithItsDefaults) {
  TCRC crc(nullptr);
  EXPECT_EQ(crc.InitValue(), 0xFFFFFFFFu);
  // CRC starts at 0, not at InitValue: nothing is computed until a text, a file name or a new
  // start value is assigned.
  EXPECT_EQ(crc.CRC(), 0u);
  EXPECT_EQ(crc.About(), "");
  EXPECT_EQ(crc.Strings(), "");
  EXPECT_EQ(crc.FileName(), "");
}

TEST(TCRC, PublishesItsPropertiesInDeclarationOrder) {
  std::vector<std::string> names;
  // The order is compared as well as the names. It puts CRC after the three properties whose
  // assignment can recompute it, so a stored CRC can have the last word.
  for (const auto* p : TCRC::StaticClass().Properties()) names.push_back(p->Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Name", "Tag", "About", "InitValue", "Strings", "FileName", "CRC"}));
  const auto* init = TCRC::StaticClass().FindProperty("InitValue");
  ASSERT_TRUE(init && init->Default);
  // The default is held as a signed 64-bit number, so it has to be 4294967295. A default of -1
  // would fail here although its low 32 bits are the same.
  EXPECT_EQ(std::get<int64_t>(*init->Default), 0xFFFFFFFF);
  // Without a default there is no value at which CRC could be left out of a stored form, so even 0
  // is written.
  EXPECT_FALSE(TCRC::StaticClass().FindProperty("CRC")->Default);
  EXPECT_EQ(TCRC::StaticClass().FindProperty("FileName")->Type->Name, "TFileName");
}

TEST(TCRC, CalculateIsPureAndStopsAtItsCount) {
  TCRC crc(nullptr);
  const std::vector<uint8_t> abc = {'a', 'b', 'c'};
  EXPECT_EQ(crc.Calculate(0xFFFFFFFFu, abc, 3), 0xCADBBE3Du);
  EXPECT_EQ(crc.Calculate(0u, abc, 3), 0xCA6598D0u);
  EXPECT_EQ(crc.Calculate(0x1234u, abc, 0), 0x1234u);
  // A negative count acts like zero: no byte is taken and the start value is returned.
  EXPECT_EQ(crc.Calculate(0x1234u, abc, -5), 0x1234u);
  EXPECT_EQ(crc.Calculate(0xFFFFFFFFu, abc, 2), Reference(0xFFFFFFFFu, "ab"));
  EXPECT_EQ(crc.Calculate(0xFFFFFFFFu, abc, 1000), 0xCADBBE3Du);  // never past the bytes given
  // The calls above hand back their results without storing them, so the property still has its
  // initial 0.
  EXPECT_EQ(crc.CRC(), 0u);
}

TEST(TCRC, TextPath) {
  TCRC crc(nullptr);
  crc.SetString("abc");
  EXPECT_EQ(crc.CRC(), 0xCADBBE3Du);
  // A new start value runs over the text kept from SetString, so the result is that of "abc" from
  // 0.
  crc.SetInit(0);
  EXPECT_EQ(crc.CRC(), 0xCA6598D0u);
  // 42 is a marker that the text does not produce. If one of the next two assignments computed
  // anything, it would be overwritten.
  crc.SetCRC(42);
  crc.SetInit(0);  // the same start value: nothing is computed
  EXPECT_EQ(crc.CRC(), 42u);
  crc.SetString("abc");  // the same text: nothing is computed
  EXPECT_EQ(crc.CRC(), 42u);
  crc.SetString("ABC");  // letter case counts
  EXPECT_EQ(crc.CRC(), Reference(0, "ABC"));
  crc.SetString("123456789");
  EXPECT_EQ(crc.CRC(), 0x2DFD2D88u);
  crc.SetString("");
  EXPECT_EQ(crc.CRC(), 0u);  // InitValue
  // With an empty text there are no bytes to mix in, so each new start value becomes the CRC as it
  // stands.
  crc.SetInit(0x89ABCDEFu);
  EXPECT_EQ(crc.CRC(), 0x89ABCDEFu);
  // The explicit length of 3 is needed: built from the literal alone, the string would end at the
  // zero byte and hold just "a".
  crc.SetString(std::string("a\0b", 3));  // every byte counts, a zero too
  EXPECT_EQ(crc.CRC(), Reference(0x89ABCDEFu, std::string("a\0b", 3)));
}

TEST(TCRC, FileGivesTheCrcOfItsWholeContent) {
  test::TempTree dir;
  struct Case {
    const char* name;
    std::string content;
  };
  // The sizes sit on and around block boundaries: 2048 and 2049 bytes, exactly 64 KiB, then 3 MiB
  // and 20 MiB with a remainder. The last one leaves 4097 bytes, two blocks of 2048 and one byte,
  // so a lost or repeated tail would show.
  const Case cases[] = {
      {"abc", "abc"},
      {"one-block", RandomBytes(2048, 1)},
      {"block-and-a-byte", RandomBytes(2049, 2)},
      {"first-read-exactly", RandomBytes(64 << 10, 3)},
      {"several-large-reads", RandomBytes((3 << 20) + 777, 4)},
      {"chunks-on-threads", RandomBytes((20 << 20) + 4097, 7)},
  };
  for (const auto& c : cases) {
    TCRC crc(nullptr);
    crc.SetFileName(dir.WriteFile(c.name, c.content));
    EXPECT_EQ(crc.CRC(), Reference(0xFFFFFFFFu, c.content)) << c.name;
    // The text and the start value now both differ from those of the first check. CalculateFile
    // has to use the new start value 0 and the file's bytes, and not the text "x".
    crc.SetString("x");
    crc.SetInit(0);
    EXPECT_EQ(crc.CalculateFile(crc.FileName()), Reference(0, c.content)) << c.name;
  }
  TCRC crc(nullptr);
  crc.SetFileName(dir.WriteFile("abc2", "abc"));
  EXPECT_EQ(crc.CRC(), 0xCADBBE3Du);  // the same as the text abc
}

TEST(TCRC, EmptyFileGivesInitValue) {
  test::TempTree dir;
  TCRC crc(nullptr);
  crc.SetInit(0x12345678u);
  crc.SetFileName(dir.WriteFile("empty", ""));
  EXPECT_EQ(crc.CRC(), 0x12345678u);
}

TEST(TCRC, FileNameIsReadAgainWhenAssignedAgainAndEmptyKeepsCrc) {
  test::TempTree dir;
  const std::string path = dir.WriteFile("f", "abc");
  TCRC crc(nullptr);
  crc.SetFileName(path);
  EXPECT_EQ(crc.CRC(), 0xCADBBE3Du);
  dir.WriteFile("f", "123456789");
  // The path is the same but the content is not. Unlike SetString, which skips an equal value,
  // this assignment has to read again. 0x340BC6D9 is the complement of 0xCBF43926, the well-known
  // check value for "123456789".
  crc.SetFileName(path);
  EXPECT_EQ(crc.CRC(), 0x340BC6D9u);
  crc.SetFileName("");
  EXPECT_EQ(crc.FileName(), "");
  EXPECT_EQ(crc.CRC(), 0x340BC6D9u);
}

TEST(TCRC, InitValueAfterAFileRecomputesTheText) {
  test::TempTree dir;
  TCRC crc(nullptr);
  crc.SetString("abc");
  crc.SetFileName(dir.WriteFile("f", RandomBytes(5000, 5)));
  crc.SetString("abc");  // unchanged text: the file's value stays
  EXPECT_EQ(crc.CRC(), Reference(0xFFFFFFFFu, RandomBytes(5000, 5)));
  // The start value is applied to the kept text, not to the file read last, so the result is again
  // that of "abc" from 0.
  crc.SetInit(0);
  EXPECT_EQ(crc.CRC(), 0xCA6598D0u);
}

TEST(TCRC, ReadsAFileThatMayOnlyBeRead) {
  test::TempTree dir;
  const std::string path = dir.WriteFile("ro", "abc");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  TCRC crc(nullptr);
  crc.SetFileName(path);
  EXPECT_EQ(crc.CRC(), 0xCADBBE3Du);
}

// A failed file leaves the new name, the old CRC and InitValue, and the text.
void ExpectFailure(TCRC& crc, const std::string& name, int code) {
  // The component passed in must still have the default InitValue. It is checked below, and
  // SetInit(0) recomputes only if 0 is a change.
  crc.SetString("abc");
  // The marker goes in after SetString, which would overwrite it with the CRC of "abc".
  crc.SetCRC(7);
  try {
    crc.SetFileName(name);
    ADD_FAILURE() << name << ": no error";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), code) << name;
    EXPECT_FALSE(e.Message().empty());
  }
  EXPECT_EQ(crc.FileName(), name);
  EXPECT_EQ(crc.CRC(), 7u);
  EXPECT_EQ(crc.InitValue(), 0xFFFFFFFFu);
  crc.SetInit(0);
  EXPECT_EQ(crc.CRC(), 0xCA6598D0u) << "the text is still what InitValue computes over";
}

TEST(TCRC, SystemErrorsReachTheCaller) {
  test::TempTree dir;
  TCRC crc(nullptr);
  ExpectFailure(crc, dir.Path("missing"), test::kMissingFileError);
  // Each case gets a new component, because ExpectFailure leaves InitValue at 0.
  TCRC crc2(nullptr);
  ExpectFailure(crc2, dir.Path(""), test::kFolderReadError);
  TCRC crc3(nullptr);
  ExpectFailure(crc3, dir.WriteFile("plain", "x") + "/below", test::kNotAFolderError);
}

TEST(TCRC, ReadsInLargeAlignedBlocksAndClosesOnEveryPath) {
  struct Case {
    const char* what;
    int openError, failRead, close_error;
    int expected_code;  // 0: succeeds
    int expected_closes;
  };
  const Case cases[] = {
      {"success", 0, 0, 0, 0, 1},
      {"open fails", EACCES, 0, 0, EACCES, 0},
      {"first read fails", 0, 1, 0, EIO, 1},
      {"later read fails", 0, 3, 0, EIO, 1},
      {"close fails", 0, 0, EIO, EIO, 1},
  };
  // At 2 MiB and 100 bytes the content takes at least three reads, which the case that fails the
  // third one depends on.
  const std::string content = RandomBytes((2 << 20) + 100, 6);
  for (const auto& c : cases) {
    FakeFileInput input;
    input.files["f"] = content;
    input.openError = c.openError;
    input.failReadNumber = c.failRead;
    input.close_error = c.close_error;
    TCRC crc(nullptr);
    crc.SetFileInput(&input);
    try {
      crc.SetFileName("f");
      // This line is reached only when SetFileName did not throw, so a case that expects an error
      // code fails here.
      EXPECT_EQ(c.expected_code, 0) << c.what;
      EXPECT_EQ(crc.CRC(), Reference(0xFFFFFFFFu, content)) << c.what;
    } catch (const rtl::EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), c.expected_code) << c.what;
      // CRC keeps its initial 0 even when just the close fails, after all the bytes were read: the
      // result is stored only once the whole operation has succeeded.
      EXPECT_EQ(crc.CRC(), 0u) << c.what;
    }
    // A failed open leaves nothing to close. Every other case closes exactly once, whether or not
    // a read or the close itself fails.
    EXPECT_EQ(input.closed, c.expected_closes) << c.what;
    EXPECT_EQ(input.closed, input.opened) << c.what;
    for (size_t i = 0; i < input.readSizes.size(); ++i) {
      EXPECT_EQ(input.readSizes[i] % 2048, 0u) << c.what;
      EXPECT_GE(input.readSizes[i], 64u << 10) << c.what;
      EXPECT_EQ(input.readBuffers[i] % 64, 0u) << c.what << ": buffer not aligned";
    }
  }
}

TEST(TCRC, StoredFormAppliesInitValueStringsFileNameThenCrc) {
  rtl::RegisterClass(TCRC::StaticClass());
  test::TempTree dir;
  const std::string file = dir.WriteFile("f", "123456789");
  struct Case {
    std::string body;
    uint32_t crc;
  };
  // The second case shows the file's value replacing the text's, the third a stored CRC of 0
  // replacing the file's. The fourth needs the full unsigned range, since 4294967295 does not fit
  // a signed 32-bit number.
  const Case cases[] = {
      {"  InitValue = 0\n  Strings = 'abc'\n", 0xCA6598D0u},
      {"  InitValue = 0\n  Strings = 'abc'\n  FileName = '" + file + "'\n", 0x2DFD2D88u},
      {"  Strings = 'abc'\n  FileName = '" + file + "'\n  CRC = 0\n", 0u},
      {"  InitValue = 0\n  CRC = 4294967295\n", 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    TCRC crc(nullptr);
    rtl::ReadComponentText(crc, "object CRC1: TCRC\n" + c.body + "end\n");
    EXPECT_EQ(crc.CRC(), c.crc) << c.body;
  }
  TCRC missing(nullptr);
  EXPECT_THROW(
      rtl::ReadComponentText(missing, "object CRC1: TCRC\n  FileName = '" + dir.Path("gone") + "'\nend\n"),
      rtl::EInOutError);
}

// A stored name of something that is not a regular file would keep the form from ever loading
// (a FIFO without a writer waits, /dev/zero never ends): refused as a conversion error, and read
// as any file once the program assigns it itself.

TEST(TCRC, StoredFormLeavesOutTheDefaultInitValueButAlwaysHoldsCrc) {
  TCRC crc(nullptr);
  crc.SetName("CRC1");
  EXPECT_EQ(rtl::WriteComponentText(crc), "object CRC1: TCRC\n  CRC = 0\nend\n");
  // The text is empty, so the new start value 0 also becomes the CRC, and the second form again
  // shows CRC = 0.
  crc.SetInit(0);
  EXPECT_EQ(rtl::WriteComponentText(crc), "object CRC1: TCRC\n  InitValue = 0\n  CRC = 0\nend\n");
}

}  // namespace
}  // namespace quillon
