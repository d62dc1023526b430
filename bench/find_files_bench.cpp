// TFindFiles::Execute itself, over a real tree in a temporary folder (or the tree that
// QUILLON_BENCH_TREE names) and over a fake tree that costs no system calls.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "quillon/find_files.h"
#include "quillon/platform/fake_file_system.h"

namespace {

const char* const kExtensions[] = {"txt", "c", "h", "md", "log"};

// Built piece by piece: GCC 12 at -O3 sees a false overlap in chains of operator+.
std::string Join(const std::string& a, const char* b, int n, const char* c = "") {
  std::string s = a;
  s += b;
  s += std::to_string(n);
  s += c;
  return s;
}

// 100 x 20 folders of 20 files each, made once per run; removed with `rm -r` at exit.
const std::string& RealTree() {
  static const std::string root = [] {
    if (const char* given = std::getenv("QUILLON_BENCH_TREE")) return std::string(given);
    char pattern[] = "/tmp/quillon-bench-XXXXXX";
    std::string made = ::mkdtemp(pattern) != nullptr ? pattern : "";
    for (int a = 0; a < 100; ++a) {
      const std::string top = Join(made, "/d", a);
      ::mkdir(top.c_str(), 0755);
      for (int b = 0; b < 20; ++b) {
        const std::string dir = Join(top, "/e", b);
        ::mkdir(dir.c_str(), 0755);
        for (int i = 0; i < 20; ++i) {
          std::string file = Join(dir, "/file_", i, ".");
          file += kExtensions[i % 5];
          const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
          if (fd >= 0) ::close(fd);
        }
      }
    }
    // The path is copied out: this handler runs after `root` itself is destroyed.
    static char remove_at_exit[256];
    std::snprintf(remove_at_exit, sizeof remove_at_exit, "rm -rf '%s'", made.c_str());
    std::atexit([] {
      if (std::system(remove_at_exit) != 0) std::fprintf(stderr, "could not run %s\n", remove_at_exit);
    });
    return made;
  }();
  return root;
}

void Run(benchmark::State& state, const std::string& dir, const char* mask, unsigned threads = 0) {
  quillon::TFindFiles finder(nullptr);
  finder.SetSearchDir(dir);
  finder.SetFileMask(mask);
  finder.SetThreads(threads);
  int64_t found = 0;
  for (auto _ : state) {
    finder.Execute();
    found += finder.Count();
  }
  state.SetItemsProcessed(found);
  state.counters["found"] = static_cast<double>(finder.Count());
}

void BM_ExecuteRealTree(benchmark::State& state, const char* mask) {
  Run(state, RealTree(), mask);
}
BENCHMARK_CAPTURE(BM_ExecuteRealTree, txt, "*.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExecuteRealTree, all, "*.*")->Unit(benchmark::kMillisecond);

// The ordered parallel walk on 1, 2, 4, 8 and 15 threads (the argument), same results.
void BM_ExecuteThreads(benchmark::State& state, const char* mask) {
  Run(state, RealTree(), mask, static_cast<unsigned>(state.range(0)));
}
BENCHMARK_CAPTURE(BM_ExecuteThreads, h, "*.h")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ExecuteThreads, all, "*")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The walk's own work, without the kernel's: the same shape of tree in memory.
void BM_ExecuteFakeTree(benchmark::State& state, const char* mask) {
  quillon::platform::FakeFileSystem fake;
  for (int a = 0; a < 100; ++a) {
    const std::string top = fake.AddDirectory("/", Join("", "d", a));
    for (int b = 0; b < 20; ++b) {
      const std::string dir = fake.AddDirectory(top, Join("", "e", b));
      for (int i = 0; i < 20; ++i) {
        quillon::platform::FakeFileSystem::Entry entry{"file_" + std::to_string(i) + "." + kExtensions[i % 5],
                                                       {}};
        entry.details.attributes = 0x20;
        entry.details.lastWriteTime = quillon::platform::UnixTimeToFileTime(1'700'000'000 + i * 3600, 0);
        fake.Add(dir, entry);
      }
    }
  }
  quillon::platform::ScopedFileSystem installed(fake);
  Run(state, "/", mask);
}
BENCHMARK_CAPTURE(BM_ExecuteFakeTree, txt, "*.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExecuteFakeTree, all, "*.*")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
