// The drive pickers' costs: refreshing a list of 24 drives, painting one item and all 24 on
// the fake service, and painting one item and listing on this machine's own drives.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "quillon/drives.h"
#include "quillon/platform/fake_drives.h"
#include "quillon/vcl/headless.h"

namespace {

using namespace quillon;

// C to Z: fixed disks, a few removable, remote and RAM drives, all with labels.
platform::FakeDrives& TwentyFour() {
  static platform::FakeDrives drives;
  static bool filled = false;
  if (!filled) {
    filled = true;
    const uint32_t kinds[] = {platform::DRIVE_FIXED, platform::DRIVE_REMOVABLE, platform::DRIVE_REMOTE,
                              platform::DRIVE_RAMDISK};
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
      const uint32_t kind = kinds[(letter - 'C') % 4];
      drives.Set(
          letter,
          {.Type = kind, .Label = std::string("Volume ") + letter, .Icon = static_cast<int32_t>(kind)});
    }
  }
  return drives;
}

struct Surface {
  QImage image{300, 24 * 18, QImage::Format_RGB32};
  QPainter painter{&image};
  vcl::TCanvas canvas;
  Surface() {
    canvas.Attach(&painter);
    canvas.Brush()->SetColor(vcl::clWindow);
  }
};

void BM_UpdateDrives24(benchmark::State& state) {
  platform::ScopedDrives scoped(TwentyFour());
  TDrivesComboBox combo(nullptr);
  combo.HandleNeeded();
  for (auto _ : state) combo.UpdateDrives();
  state.counters["drives"] = combo.Items()->Count();
}
BENCHMARK(BM_UpdateDrives24);

void PaintOne(benchmark::State& state, bool sys_name, bool label) {
  Surface s;
  for (auto _ : state) DrawDriveItem("C", &s.canvas, {0, 0, 300, 18}, label, sys_name, true, true);
}

void BM_PaintItemFake(benchmark::State& state) {
  platform::ScopedDrives scoped(TwentyFour());
  PaintOne(state, state.range(0) != 0, true);
}
BENCHMARK(BM_PaintItemFake)->Arg(1)->Arg(0)->ArgName("sysname");

void BM_PaintAll24Fake(benchmark::State& state) {
  platform::ScopedDrives scoped(TwentyFour());
  Surface s;
  for (auto _ : state)
    for (int i = 0; i < 24; ++i)
      DrawDriveItem(std::string(1, static_cast<char>('C' + i)), &s.canvas, {0, i * 18, 300, i * 18 + 18},
                    true, true, true, true);
}
BENCHMARK(BM_PaintAll24Fake);

// This machine's drives: the display name asks the label (udev's links, else the device).
void BM_PaintItemHere(benchmark::State& state) {
  PaintOne(state, state.range(0) != 0, true);
}
BENCHMARK(BM_PaintItemHere)->Arg(1)->Arg(0)->ArgName("sysname");

void BM_ListDrivesHere(benchmark::State& state) {
  rtl::TStringList list;
  for (auto _ : state) ListDrives(&list, kDefaultDrivesType);
  state.counters["drives"] = list.Count();
}
BENCHMARK(BM_ListDrivesHere);

}  // namespace

int main(int argc, char** argv) {
  quillon::vcl::UseOffscreenWhenHeadless();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
