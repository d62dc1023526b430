// Throughput of the CRC-32 register: every path of the engine, TCRC::Calculate, zlib's crc32
// and ISA-L's crc32_gzip_refl, over 2 KiB, 64 KiB and 16 MiB buffers; with
// QUILLON_BENCH_FILE naming a file, also TCRC::CalculateFile over it next to one plain read
// of it (what `cat FILE > /dev/null` does: 128 KiB reads).
//   build/bench/crc32_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "quillon/crc.h"
#include "quillon/crc32.h"

#if defined(QUILLON_BENCH_ZLIB)
#include <zlib.h>
#endif
#if defined(QUILLON_BENCH_ISAL)
#include <isa-l/crc.h>
#endif

namespace {

// Benchmarks are registered at run time because the engine's paths are known only from the list
// Crc32Methods() returns. Each checksum is wrapped to take a running value, a pointer and a
// length, and Run times it over the front of one shared buffer, at the lengths Sizes sets. The two
// file benchmarks skip Run and time whole passes over a file instead. All registration has to come
// before RunSpecifiedBenchmarks.
constexpr size_t kMaxSize = 16u << 20;

const unsigned char* Data() {
  static const auto data = [] {
    // aligned_alloc wants a size that is a multiple of the alignment, which 16 MiB is of 64. The
    // block is kept until the process ends.
    auto* p = static_cast<unsigned char*>(std::aligned_alloc(64, kMaxSize));
    // The fixed seed gives every run the same bytes.
    std::mt19937_64 rng(1);
    for (size_t i = 0; i < kMaxSize; ++i) p[i] = static_cast<unsigned char>(rng());
    return p;
  }();
  return data;
}

template <class Fn>
void Run(benchmark::State& state, Fn fn) {
  const auto size = static_cast<size_t>(state.range(0));
  // Fetched before the timed loop, so the first call's filling of the buffer is not measured.
  const unsigned char* data = Data();
  uint32_t crc = 0xFFFFFFFFu;
  for (auto _ : state) {
    // Each result seeds the next call, so the calls depend on one another and cannot overlap or be
    // dropped.
    crc = fn(crc, data, size);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  // No size may exceed kMaxSize, or Run would read past the buffer; the largest here equals it.
  b->Arg(2 << 10)->Arg(64 << 10)->Arg(16 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  // The function is captured by value, since the benchmarks run after this loop and its m are
  // gone.
  for (const auto& m : quillon::Crc32Methods())
    benchmark::RegisterBenchmark((std::string("quillon/") + m.name).c_str(), [fn = m.update](
                                                                                 benchmark::State& s) {
      Run(s, fn);
    })->Apply(Sizes);
  benchmark::RegisterBenchmark("quillon/TCRC::Calculate", [](benchmark::State& s) {
    // Static, so the captureless lambda below can use it.
    static quillon::TCRC component(nullptr);
    Run(s, [](uint32_t c, const unsigned char* p, size_t n) {
      return component.Calculate(c, std::span<const uint8_t>(p, n), static_cast<int32_t>(n));
    });
  })->Apply(Sizes);
#if defined(QUILLON_BENCH_ZLIB)
  benchmark::RegisterBenchmark("zlib/crc32", [](benchmark::State& s) {
    Run(s, [](uint32_t c, const unsigned char* p, size_t n) {
      // zlib complements the value on entry and exit, so only its speed is comparable, not its
      // result.
      return static_cast<uint32_t>(crc32(c, p, static_cast<uInt>(n)));
    });
  })->Apply(Sizes);
#endif
#if defined(QUILLON_BENCH_ISAL)
  benchmark::RegisterBenchmark("isal/crc32_gzip_refl", [](benchmark::State& s) {
    Run(s, [](uint32_t c, const unsigned char* p, size_t n) { return crc32_gzip_refl(c, p, n); });
  })->Apply(Sizes);
#endif
  if (const char* file = std::getenv("QUILLON_BENCH_FILE")) {
    // Measured in real time, because waiting for the disk uses no CPU time.
    benchmark::RegisterBenchmark("file/TCRC::CalculateFile",
                                 [file](benchmark::State& s) {
                                   quillon::TCRC component(nullptr);
                                   for (auto _ : s) benchmark::DoNotOptimize(component.CalculateFile(file));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("file/read to the end, 128 KiB reads",
                                 [file](benchmark::State& s) {
                                   std::unique_ptr<char[]> buffer(new char[128 << 10]);
                                   for (auto _ : s) {
                                     // Opened anew each pass, so reading starts again at offset 0.
                                     const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
                                     if (fd < 0) {
                                       s.SkipWithError("cannot open QUILLON_BENCH_FILE");
                                       // SkipWithError does not leave the loop by itself.
                                       break;
                                     }
                                     while (::read(fd, buffer.get(), 128 << 10) > 0) {
                                     }
                                     ::close(fd);
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
