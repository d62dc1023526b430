// The file CRC in chunks on several threads: equal to the one sequential run for every
// start value and length, the first read failure in file order reported, and a file that
// changes size while it is read still read as a whole.
#include "crc_file_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include "quillon/crc32.h"
#include "quillon/platform/file_input.h"
#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/worker_threads.h"
#include "quillon/rtl/exceptions.h"

namespace quillon::crc32_detail {
namespace {

uint32_t Reference(uint32_t crc, const std::string& bytes) {
  for (unsigned char b : bytes) crc = Crc32Table[(b ^ crc) & 0xFF] ^ (crc >> 8);
  return crc;
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// One open file held in memory that may be read at any position, from several threads.
// `reported_size` is what RegularFileSize says (the content's size unless a test changes
// it, as if the file had grown or shrunk since); a read at a failing offset fails.
class PositionedInput : public platform::IFileInput {
 public:
  explicit PositionedInput(std::string content)
      : reported_size(static_cast<int64_t>(content.size())), content_(std::move(content)) {}

  int64_t reported_size;
  std::map<int64_t, int> failures;  // offset of a read -> errno it fails with
  std::atomic<int> positioned_reads{0};
  std::atomic<int> sequential_reads{0};

  int Open(const std::string&) override { return 3; }
  int OpenRegular(const std::string&) override { return 3; }
  int64_t RegularFileSize(int) override {
    if (reported_size < 0) errno = ESPIPE;
    return reported_size;
  }
  std::ptrdiff_t ReadAt(int, void* buffer, size_t size, int64_t offset) override {
    ++positioned_reads;
    if (const auto failure = failures.find(offset); failure != failures.end()) {
      errno = failure->second;
      return -1;
    }
    return Copy(buffer, size, static_cast<size_t>(offset));
  }
  std::ptrdiff_t Read(int, void* buffer, size_t size) override {
    ++sequential_reads;
    const std::ptrdiff_t n = Copy(buffer, size, position_);
    position_ += static_cast<size_t>(n);
    return n;
  }
  int Close(int) override { return 0; }

 private:
  std::ptrdiff_t Copy(void* buffer, size_t size, size_t offset) const {
    if (offset >= content_.size()) return 0;
    return static_cast<std::ptrdiff_t>(content_.copy(static_cast<char*>(buffer), size, offset));
  }
  const std::string content_;
  size_t position_ = 0;
};

// Small and odd, so that short tests cross many chunk and piece boundaries.
constexpr ChunkPlan kPlan{.chunk = 1000, .piece = 384, .bytes_per_thread = 2000};

bool RunsInParallel(size_t length) {
  return length / kPlan.bytes_per_thread >= 2 && platform::UsableProcessorCount() >= 2;
}

TEST(CrcOfOpenFile, EqualsTheSequentialRunForEveryStartAndLength) {
  const std::string data = RandomBytes(123'457, 1);
  const size_t lengths[] = {0,    1,    383,  384,  385,  999,  1000, 1001,  1999,  2000,  2001,  3999,
                            4000, 4001, 4999, 5000, 5001, 7777, 9999, 10000, 10001, 65536, 99999, 123'457};
  const uint32_t starts[] = {0u, 0xFFFFFFFFu, 0x12345678u, 0x80000001u};
  for (const size_t length : lengths) {
    const std::string content = data.substr(0, length);
    for (const uint32_t start : starts) {
      PositionedInput input(content);
      EXPECT_EQ(CrcOfOpenFile(input, 3, start, kPlan), Reference(start, content))
          << "length " << length << ", start " << std::hex << start;
      EXPECT_EQ(input.positioned_reads > 0, RunsInParallel(length)) << "length " << length;
    }
  }
}

TEST(CrcOfOpenFile, StreamsAndSmallFilesAreReadSequentially) {
  const std::string content = RandomBytes(50'000, 2);
  PositionedInput stream(content);
  stream.reported_size = -1;
  EXPECT_EQ(CrcOfOpenFile(stream, 3, 0xFFFFFFFFu, kPlan), Reference(0xFFFFFFFFu, content));
  EXPECT_EQ(stream.positioned_reads, 0);
  PositionedInput small(content);
  EXPECT_EQ(CrcOfOpenFile(small, 3, 0xFFFFFFFFu), Reference(0xFFFFFFFFu, content));
  EXPECT_EQ(small.positioned_reads, 0);
  // A process that may run on one processor only gains nothing from threads.
  struct OneProcessor : platform::FileSystemCalls {
    int SchedGetAffinity(size_t, cpu_set_t* result) override {
      CPU_ZERO(result);
      CPU_SET(0, result);
      return 0;
    }
  } one;
  {
    const platform::ScopedFileSystemCalls use(one);
    PositionedInput large(content);
    EXPECT_EQ(CrcOfOpenFile(large, 3, 0xFFFFFFFFu, kPlan), Reference(0xFFFFFFFFu, content));
    EXPECT_EQ(large.positioned_reads, 0);
  }
  // Nor one asked for one thread.
  PositionedInput asked_one(content);
  EXPECT_EQ(CrcOfOpenFile(asked_one, 3, 0xFFFFFFFFu, kPlan, 1), Reference(0xFFFFFFFFu, content));
  EXPECT_EQ(asked_one.positioned_reads, 0);
}

TEST(CrcOfOpenFile, ReportsTheFirstFailureInFileOrder) {
  if (platform::UsableProcessorCount() < 2) GTEST_SKIP() << "one processor: no parallel reads";
  const std::string content = RandomBytes(20'000, 3);
  struct Case {
    const char* what;
    std::map<int64_t, int> failures;
    int expected;
  };
  const Case cases[] = {
      {"first chunk", {{0, EIO}}, EIO},
      {"within a chunk", {{7384, EACCES}}, EACCES},
      {"last chunk", {{19'000, EIO}}, EIO},
      {"two chunks fail", {{3000, EIO}, {15'000, EACCES}}, EIO},
      {"a piece of an earlier chunk fails too", {{16'384, EACCES}, {2768, ENOSPC}}, ENOSPC},
  };
  for (const auto& c : cases) {
    for (int round = 0; round < 20; ++round) {  // threads take chunks in varying order
      PositionedInput input(content);
      input.failures = c.failures;
      try {
        CrcOfOpenFile(input, 3, 0, kPlan);
        ADD_FAILURE() << c.what << ": no error";
      } catch (const rtl::EInOutError& e) {
        ASSERT_EQ(e.ErrorCode(), c.expected) << c.what;
      }
    }
  }
}

TEST(CrcOfOpenFile, AFileThatChangesSizeIsStillReadWhole) {
  const std::string content = RandomBytes(20'000, 4);
  PositionedInput grown(content);
  grown.reported_size = 9'500;  // grew after its size was taken
  EXPECT_EQ(CrcOfOpenFile(grown, 3, 0x5u, kPlan), Reference(0x5u, content));
  PositionedInput shrunk(content);
  shrunk.reported_size = 31'000;  // shrank after its size was taken
  EXPECT_EQ(CrcOfOpenFile(shrunk, 3, 0x5u, kPlan), Reference(0x5u, content));
}

}  // namespace
}  // namespace quillon::crc32_detail
