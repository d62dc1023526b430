// Opening a stored form of many components in the designer and selecting all of them, off
// screen, as a user does with File > Open and Edit > Select All: the form read into the
// document, the surface and the inspector's component list built and painted, then the
// selection's handles and the inspector's lines common to every selected component.
//
//   designer_open_select_bench [--components N] [--rounds R]
//
// The form holds N components (default 2,000): half of them labels and buttons in a grid, half
// the pack's non-visual components (from the Trovix5 package). Prints each round's times and
// the median; the goal is under a second for opening and selecting together.
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "design_document.h"
#include "main_window.h"
#include "off_screen_run.h"
#include "package_host.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/headless.h"
#include "standard_controls.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

constexpr const char* kNonVisual[] = {"TFindFiles", "TFileProperties", "TCRC", "TFOperation", "TAutoRunner"};

// A form of `count` components on a 40-pixel grid, visual and non-visual ones taking turns.
std::string FormText(long count) {
  std::string text =
      "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 2000\n  Height = 1600\n  Caption = 'Many'\n";
  for (long i = 0; i < count; ++i) {
    const long x = (i % 48) * 40, y = (i / 48) * 30;
    const std::string n = std::to_string(i + 1);
    if (i % 2 == 0) {
      const bool label = i % 4 == 0;
      text += std::string("  object ") + (label ? "Label" : "Button") + n + ": " +
              (label ? "TLabel" : "TButton") + "\n    Left = " + std::to_string(x) +
              "\n    Top = " + std::to_string(y) + "\n    Width = 36\n    Height = 24\n    Caption = 'C" + n +
              "'\n  end\n";
    } else {
      const std::string cls = kNonVisual[(i / 2) % 5];
      text += "  object " + cls.substr(1) + n + ": " + cls + "\n    Left = " + std::to_string(x) +
              "\n    Top = " + std::to_string(y) + "\n  end\n";
    }
  }
  return text + "end\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillon;
  long components = 2000;
  int rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--components") == 0)
      components = std::max(1L, std::atol(argv[i + 1]));
    else if (std::strcmp(argv[i], "--rounds") == 0)
      rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  vcl::UseOffscreenWhenHeadless();
  vcl::TApplication application(argc, argv);
  // A message (a form that cannot be read) goes to standard error rather than waiting for a click.
  designer::StandardErrorDialogs to_standard_error("designer_open_select_bench");
  vcl::ScopedDialogService quiet(to_standard_error);
  designer::RegisterStandardControls();
  designer::PackageHost packages;
  designer::MainWindow window(packages);
  if (!window.OpenPackage(TROVIX5_FILE)) return 1;
  window.show();
  QApplication::processEvents();

  char path[] = "/tmp/designer-bench-XXXXXX.dfm";
  const int fd = ::mkstemps(path, 4);
  if (fd < 0) return 1;
  ::close(fd);
  std::ofstream(path) << FormText(components);

  std::printf("designer: open a form of %ld components, then select all (%d rounds)\n", components, rounds);
  std::vector<double> open_times, select_times, totals;
  for (int round = 0; round < rounds; ++round) {
    window.Document().New();
    QApplication::processEvents();
    const Clock::time_point start = Clock::now();
    if (!window.OpenForm(path)) return 1;
    QApplication::processEvents();
    const double opened = Seconds(start);
    const Clock::time_point select_start = Clock::now();
    window.Action("Select All")->trigger();
    QApplication::processEvents();
    const double selected = Seconds(select_start);
    if (window.Document().Selection().size() != static_cast<size_t>(components)) {
      std::fprintf(stderr, "selected %zu of %ld\n", window.Document().Selection().size(), components);
      return 1;
    }
    std::printf("  round %d: open %.3f s, select all %.3f s, together %.3f s\n", round + 1, opened, selected,
                opened + selected);
    open_times.push_back(opened);
    select_times.push_back(selected);
    totals.push_back(opened + selected);
  }
  ::unlink(path);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double total = median(totals);
  std::printf("median: open %.3f s, select all %.3f s, together %.3f s (%s one second)\n", median(open_times),
              median(select_times), total, total < 1.0 ? "under" : "NOT under");
  return 0;
}
