// One TFindFiles::Execute, for hyperfine and /usr/bin/time: prints how many entries it
// found, the time it took and the memory it added at its peak, per found entry.
// usage: find_execute_once DIR MASK [THREADS]   (THREADS 0 or absent: the finder chooses)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "quillon/find_files.h"

namespace {

// A line of /proc/self/status ("VmHWM:", "VmRSS:"), in KiB.
long StatusKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, key.size(), key) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR MASK [THREADS]\n", argv[0]);
    return 2;
  }
  quillon::TFindFiles finder(nullptr);
  finder.SetSearchDir(argv[1]);
  finder.SetFileMask(argv[2]);
  finder.SetThreads(argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 0);
  const long before = StatusKiB("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  finder.Execute();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  const long peak = StatusKiB("VmHWM:");
  const long count = finder.Count() > 0 ? finder.Count() : 1;
  std::printf("%d found in %.1f ms; peak %ld KiB, %ld bytes per found entry above the %ld KiB before\n",
              finder.Count(), took.count(), peak, (peak - before) * 1024 / count, before);
  // The lists are left to the process's end, as a program that found them would use them.
  std::fflush(stdout);
  std::_Exit(0);
}
