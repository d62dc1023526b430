// The CRC-32 engine: the byte table, the known check values, and every path against the
// plain table loop.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "quillon/crc32.h"

namespace quillon {
namespace {

// Over millions of bytes in a test program built without optimisation: a plain pointer into the
// table, not a call per byte.
uint32_t Reference(uint32_t crc, const unsigned char* p, size_t n) {
  const uint32_t* table = Crc32Table.data();
  for (size_t i = 0; i < n; ++i) crc = table[(p[i] ^ crc) & 0xFF] ^ (crc >> 8);
  return crc;
}

TEST(Crc32Table, FollowsTheDefiningRule) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    EXPECT_EQ(Crc32Table[i], c) << "entry " << i;
  }
  EXPECT_EQ(Crc32Table[0], 0x00000000u);
  EXPECT_EQ(Crc32Table[1], 0x77073096u);
  EXPECT_EQ(Crc32Table[255], 0x2D02EF8Du);
}

TEST(Crc32Methods, TheTableLoopComesFirstAndTheChosenPathLast) {
  const auto methods = Crc32Methods();
  ASSERT_GE(methods.size(), 3u);
  EXPECT_STREQ(methods.front().name, "table");
  const std::string_view data = "The quick brown fox jumps over the lazy dog, twice over and again.";
  EXPECT_EQ(Crc32Update(0x12345678u, data.data(), data.size()),
            methods.back().update(0x12345678u, data.data(), data.size()));
#if defined(__x86_64__)
  if (__builtin_cpu_supports("pclmul")) {
    bool has_pclmul = false;
    for (const auto& m : methods) has_pclmul |= std::string_view(m.name) == "pclmul";
    EXPECT_TRUE(has_pclmul);
  }
#endif
}

struct CheckValue {
  std::string_view text;
  uint32_t start;
  uint32_t expected;
};

TEST(Crc32Methods, GiveTheKnownCheckValues) {
  const CheckValue cases[] = {
      {"abc", 0xFFFFFFFFu, 0xCADBBE3Du},       {"abc", 0u, 0xCA6598D0u},
      {"123456789", 0xFFFFFFFFu, 0x340BC6D9u}, {"123456789", 0u, 0x2DFD2D88u},
      {"", 0xDEADBEEFu, 0xDEADBEEFu},
  };
  for (const auto& m : Crc32Methods())
    for (const auto& c : cases)
      EXPECT_EQ(m.update(c.start, c.text.data(), c.text.size()), c.expected)
          << m.name << " over \"" << c.text << "\" from " << std::hex << c.start;
}

TEST(Crc32Methods, AnEmptyRunNeedsNoData) {
  for (const auto& m : Crc32Methods()) EXPECT_EQ(m.update(0x1234u, nullptr, 0), 0x1234u) << m.name;
  EXPECT_EQ(Crc32Update(0x1234u, nullptr, 0), 0x1234u);
}

// Random lengths (dense where the paths change strategy, sparse up to 100 KB), every
// alignment within a cache line, and random start values; the seed is fixed so a failure
// repeats.
TEST(Crc32Methods, MatchTheTableLoopOnRandomInput) {
  std::mt19937_64 rng(20261220);
  std::vector<unsigned char> buffer(100'000 + 64);
  for (auto& b : buffer) b = static_cast<unsigned char>(rng());
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 1100; ++n) lengths.push_back(n);
  // Where the interleaved path changes block size (four stretches of 512 and 4096 bytes).
  for (size_t n : {2047, 2048, 2049, 4095, 4096, 16383, 16384, 16385, 18432, 18433}) lengths.push_back(n);
  for (int i = 0; i < 300; ++i) lengths.push_back(rng() % 100'000);
  lengths.push_back(100'000);
  for (const auto& m : Crc32Methods()) {
    for (size_t n : lengths) {
      const size_t offset = rng() % 64;
      const auto start = static_cast<uint32_t>(rng());
      const unsigned char* p = buffer.data() + offset;
      ASSERT_EQ(m.update(start, p, n), Reference(start, p, n))
          << m.name << ": length " << n << ", offset " << offset << ", start " << std::hex << start;
    }
  }
}

TEST(Crc32Methods, ChainAcrossStretches) {
  std::vector<unsigned char> data(5000);
  std::mt19937 rng(7);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  const uint32_t whole = Reference(0xFFFFFFFFu, data.data(), data.size());
  for (const auto& m : Crc32Methods()) {
    for (size_t split : {size_t{0}, size_t{1}, size_t{255}, size_t{2048}, size_t{4999}, size_t{5000}}) {
      const uint32_t first = m.update(0xFFFFFFFFu, data.data(), split);
      EXPECT_EQ(m.update(first, data.data() + split, data.size() - split), whole)
          << m.name << " split " << split;
    }
  }
}

TEST(Crc32Combine, JoinsStretchesForEveryStartAndLength) {
  std::vector<unsigned char> data(70'000);
  std::mt19937 rng(11);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  const size_t lengths[] = {0,   1,   2,    3,    7,    8,    15,     16,     17,
                            255, 256, 1000, 4095, 4096, 4097, 65'535, 65'536, 69'000};
  const uint32_t starts[] = {0u, 0xFFFFFFFFu, 0xDEADBEEFu};
  for (const size_t head : {size_t{0}, size_t{1}, size_t{333}})
    for (const size_t length : lengths)
      for (const uint32_t start : starts) {
        const unsigned char* b = data.data() + head;
        EXPECT_EQ(Crc32Combine(Reference(start, data.data(), head), Reference(0, b, length), length),
                  Reference(start, data.data(), head + length))
            << "head " << head << ", length " << length << ", start " << std::hex << start;
      }
  // Past 4 GiB: two joins of zero bytes equal one join of both.
  const uint64_t big = (uint64_t{5} << 30) + 12'345;
  EXPECT_EQ(Crc32Combine(Crc32Combine(0xFFFFFFFFu, 0, big), 0, big), Crc32Combine(0xFFFFFFFFu, 0, 2 * big));
}

}  // namespace
}  // namespace quillon
