// Filling the demo's list: one row per found-file record, the way "Start" does it, off screen, next to the
// finder's Execute that found as many entries. Reports times, the memory the rows take beyond the records,
// the peak memory of the process, and how long the view takes to scroll a page anywhere in the list.
//
//   demo_list_fill_bench [--rows N] [--tree DIR] [--keep]
//
// Without --tree it makes a tree of N empty files (1,000 per folder) in a temporary folder, and removes it
// afterwards unless --keep is given. Run it by hand (bench/demo_list_fill.sh runs it under /usr/bin/time).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "Unit1.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// A field of /proc/self/status in bytes (VmRSS, VmHWM).
long long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::atoll(line.c_str() + n + 1) * 1024;
  return -1;
}

void MakeTree(const std::string& root, long rows) {
  ::mkdir(root.c_str(), 0755);
  for (long i = 0; i < rows; ++i) {
    const std::string dir = root + "/folder_" + std::to_string(i / 1000);
    if (i % 1000 == 0) ::mkdir(dir.c_str(), 0755);
    const std::string file = dir + "/file_" + std::to_string(i % 1000) + ".txt";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
}

void RemoveTree(const std::string& root) {
  const std::string command = "rm -rf '" + root + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  std::string tree;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rows" && i + 1 < argc)
      rows = std::atol(argv[++i]);
    else if (arg == "--tree" && i + 1 < argc)
      tree = argv[++i];
    else if (arg == "--keep")
      keep = true;
    else {
      std::fprintf(stderr, "usage: %s [--rows N] [--tree DIR] [--keep]\n", argv[0]);
      return 2;
    }
  }
  bool made_tree = false;
  if (tree.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillon-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) return 1;
    tree = pattern + "/tree";
    std::printf("making %ld files under %s ...\n", rows, tree.c_str());
    std::fflush(stdout);
    const auto start = Clock::now();
    MakeTree(tree, rows);
    std::printf("  made in %.1f s\n", Seconds(start));
    made_tree = true;
  }

  quillon::vcl::UseOffscreenWhenHeadless();
  int result = 0;
  {
    quillon::vcl::TApplication application(argc, argv);
    quillon::vcl::Application->CreateForm(quillon::demo::Form1);
    quillon::demo::TForm1& form = *quillon::demo::Form1;
    form.Show();
    QApplication::processEvents();

    form.FindFiles1->SetSearchDir(tree);
    form.FindFiles1->SetFileMask("*.txt");
    const long long rss_before_search = StatusBytes("VmRSS");
    auto start = Clock::now();
    form.FindFiles1->Execute();
    const double search_s = Seconds(start);
    const int32_t found = std::min<int32_t>(form.FindFiles1->Count(), static_cast<int32_t>(rows));
    const long long rss_records = StatusBytes("VmRSS");

    start = Clock::now();
    form.AddFoundFiles(*form.FindFiles1->Files(), found);  // kept as a search keeps them, then laid out
    const double fill_s = Seconds(start);
    start = Clock::now();
    QApplication::processEvents();  // the view paints the rows on screen, whose texts are made now
    const double show_s = Seconds(start);
    const long long rss_rows = StatusBytes("VmRSS");

    // Scrolling: a page at a time, at 200 places spread over the whole list, each painted at once.
    QTreeView* view = form.ListView1->TreeView();
    QScrollBar* bar = view->verticalScrollBar();
    double worst_ms = 0, total_ms = 0;
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
      const auto step_start = Clock::now();
      bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * i / steps));
      view->viewport()->repaint();
      QApplication::processEvents();
      const double ms = Seconds(step_start) * 1000;
      worst_ms = std::max(worst_ms, ms);
      total_ms += ms;
    }

    std::printf("\nrows                      %d\n", found);
    std::printf("finder Execute            %.3f s  (%.0f ns per entry)\n", search_s, search_s * 1e9 / found);
    std::printf("fill the list             %.3f s  (%.0f ns per row)  = %.2f x the search\n", fill_s,
                fill_s * 1e9 / found, fill_s / search_s);
    std::printf("paint the rows on screen  %.3f s\n", show_s);
    std::printf("records (RSS growth)      %.1f MB  (%.0f bytes per record)\n",
                static_cast<double>(rss_records - rss_before_search) / 1e6,
                static_cast<double>(rss_records - rss_before_search) / found);
    std::printf("rows beyond the records   %.1f MB  (%.0f bytes per row)\n",
                static_cast<double>(rss_rows - rss_records) / 1e6,
                static_cast<double>(rss_rows - rss_records) / found);
    std::printf("peak RSS (VmHWM)          %.1f MB\n", static_cast<double>(StatusBytes("VmHWM")) / 1e6);
    std::printf("scroll a page and paint   %.2f ms mean, %.2f ms worst (%d places)\n", total_ms / (steps + 1),
                worst_ms, steps + 1);
    if (found != rows) {
      std::fprintf(stderr, "the finder found %d entries, not %ld\n", found, rows);
      result = 1;
    }
    form.Close();
  }
  if (made_tree && !keep) RemoveTree(tree.substr(0, tree.rfind('/')));
  return result;
}
