// Reading, writing and freeing stored forms of 1,000, 10,000 and 100,000 components (freeing at 30,000
// as well), off screen: the pack's non-visual components, labels, and a mix of panels nested three deep
// holding labels, edit boxes, buttons and group boxes beside non-visual components. Each size runs its
// own text, made once.
// Showing a form that was read (its controls' widgets are made as it is shown) and drawing it once
// have families of their own, so that what reading no longer does is on record where it went; opening
// one (reading, showing and drawing it, as a program opening a stored window waits for) has one too. The
// machine's load at the start is printed in the context (loadavg).
// Every family fits its times to a line (the BigO row, in time per component, with its RMS deviation),
// so a growth faster than linear shows as a large RMS and a per-component time that rises with the size.
//
//   build/bench/form_stream_bench                              every family
//   build/bench/form_stream_bench --benchmark_filter='Read.*/100000'
//   build/bench/form_stream_bench --benchmark_filter='(Show|Draw).*/100000'
//   build/bench/form_stream_bench --benchmark_filter='Free'      freeing at four sizes
//   build/bench/form_stream_bench --benchmark_filter='OpenLabels/100000'   read, show and draw at once
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "quillon/crc.h"
#include "quillon/f_operation.h"
#include "quillon/file_properties.h"
#include "quillon/find_files.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/forms.h"
#include "quillon/vcl/headless.h"
#include "quillon/vcl/register.h"

namespace {

using quillon::rtl::TComponent;

enum class Kind { kNonVisual, kLabels, kMixed };

void AddNonVisual(std::string& text, int i, const std::string& indent) {
  const std::string n = std::to_string(i);
  switch (i % 4) {
    case 0:
      text += indent + "object CRC" + n + ": TCRC\n" + indent + "  InitValue = " + n + "\n" + indent +
              "  CRC = 0\n" + indent + "end\n";
      break;
    case 1:
      text += indent + "object FindFiles" + n + ": TFindFiles\n" + indent + "  SearchDir = '/srv/data" + n +
              "'\n" + indent + "  FileMask = '*.txt'\n" + indent + "  fsHidden = False\n" + indent + "end\n";
      break;
    case 2:
      text += indent + "object FileProperties" + n + ": TFileProperties\n" + indent + "  Attribute = []\n" +
              indent + "  FileSize = 0\n" + indent + "end\n";
      break;
    default:
      text += indent + "object FOperation" + n + ": TFOperation\n" + indent + "  Source.Strings = (\n" +
              indent + "    'a" + n + "'\n" + indent + "    'b" + n + "')\n" + indent +
              "  Operation = oMove\n" + indent + "end\n";
      break;
  }
}

void AddLabel(std::string& text, int i, const std::string& indent) {
  const std::string n = std::to_string(i);
  text += indent + "object Label" + n + ": TLabel\n" + indent + "  Left = " + std::to_string(i % 700) + "\n" +
          indent + "  Top = " + std::to_string(i % 500) + "\n" + indent + "  Width = 40\n" + indent +
          "  Height = 13\n" + indent + "  AutoSize = False\n" + indent + "  Caption = 'Label " + n + "'\n" +
          indent + "end\n";
}

// Ten components: a panel holding a label, an edit box, a button and a panel that holds a label and a
// group box with a label in it, then two non-visual components.
void AddMixed(std::string& text, int group) {
  const std::string n = std::to_string(group);
  const int base = group * 10;
  text += "  object Panel" + n + ": TPanel\n    Left = " + std::to_string(group % 600) +
          "\n    Top = " + std::to_string(group % 400) + "\n    Width = 200\n    Height = 90\n" +
          "    BevelOuter = bvNone\n    TabOrder = " + n + "\n";
  AddLabel(text, base, "    ");
  text += "    object Edit" + n + ": TEdit\n      Left = 8\n      Top = 24\n      Width = 121\n" +
          "      Height = 21\n      TabOrder = 0\n      Text = 'edit " + n + "'\n    end\n";
  text += "    object Button" + n + ": TButton\n      Left = 136\n      Top = 24\n      Width = 60\n" +
          "      Height = 25\n      Caption = 'Go'\n      TabOrder = 1\n    end\n";
  text += "    object Inner" + n + ": TPanel\n      Top = 50\n      Width = 200\n      Height = 40\n" +
          "      Align = alBottom\n      TabOrder = 2\n";
  AddLabel(text, base + 1, "      ");
  text += "      object GroupBox" + n + ": TGroupBox\n        Left = 100\n        Width = 100\n" +
          "        Height = 40\n        Caption = 'Group'\n        TabOrder = 0\n";
  AddLabel(text, base + 2, "        ");
  text += "      end\n    end\n  end\n";
  AddNonVisual(text, base, "  ");
  AddNonVisual(text, base + 1, "  ");
}

std::string FormText(Kind kind, int count) {
  std::string text = "object Form1: TForm\n  Width = 808\n  Height = 627\n";
  if (kind == Kind::kMixed) {
    for (int group = 0; group < count / 10; ++group) AddMixed(text, group);
  } else {
    for (int i = 0; i < count; ++i) {
      if (kind == Kind::kNonVisual)
        AddNonVisual(text, i, "  ");
      else
        AddLabel(text, i, "  ");
    }
  }
  return text + "end\n";
}

const std::string& CachedText(Kind kind, int count) {
  static std::map<std::pair<Kind, int>, std::string> texts;
  auto& text = texts[{kind, count}];
  if (text.empty()) text = FormText(kind, count);
  return text;
}

// What the event loop would have done between reading a form and freeing it: Qt posts an event to
// every new widget, and a widget freed with its event still queued searches the whole queue for it.
void Settle() {
  QCoreApplication::sendPostedEvents();
}

// Frees a form outside the timing, once its queued events are handled.
void FreeUntimed(benchmark::State& state, std::unique_ptr<TComponent>& form) {
  state.PauseTiming();
  Settle();
  form.reset();
  state.ResumeTiming();
}

// Reports the components handled, for the complexity and the rate.
void CountComponents(benchmark::State& state) {
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Read(benchmark::State& state, Kind kind) {
  const std::string& text = CachedText(kind, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<TComponent> form = quillon::rtl::CreateComponentFromText(text);
    benchmark::DoNotOptimize(form.get());
    FreeUntimed(state, form);  // freeing the form is not reading it
  }
  CountComponents(state);
}

void Write(benchmark::State& state, Kind kind) {
  const std::unique_ptr<TComponent> form =
      quillon::rtl::CreateComponentFromText(CachedText(kind, static_cast<int>(state.range(0))));
  Settle();
  for (auto _ : state) {
    std::string text = quillon::rtl::WriteComponentText(*form);
    benchmark::DoNotOptimize(text.data());
  }
  CountComponents(state);
}

void Free(benchmark::State& state, Kind kind) {
  const std::string& text = CachedText(kind, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TComponent> form = quillon::rtl::CreateComponentFromText(text);
    Settle();
    state.ResumeTiming();
    form.reset();
  }
  CountComponents(state);
}

// Shows a form read beforehand; with `draw`, the time is that of drawing the shown form into a picture,
// as the window's first paint does.
void Show(benchmark::State& state, Kind kind, bool draw) {
  const std::string& text = CachedText(kind, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TComponent> form = quillon::rtl::CreateComponentFromText(text);
    auto* shown = static_cast<quillon::vcl::TForm*>(form.get());
    if (draw) shown->Show();
    state.ResumeTiming();
    if (draw)
      benchmark::DoNotOptimize(shown->Widget()->grab());
    else
      shown->Show();
    FreeUntimed(state, form);
  }
  CountComponents(state);
}

// Reads a form, shows it and draws it into a picture: what a program opening a stored window waits for.
void Open(benchmark::State& state, Kind kind) {
  const std::string& text = CachedText(kind, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<TComponent> form = quillon::rtl::CreateComponentFromText(text);
    auto* shown = static_cast<quillon::vcl::TForm*>(form.get());
    shown->Show();
    benchmark::DoNotOptimize(shown->Widget()->grab());
    FreeUntimed(state, form);
  }
  CountComponents(state);
}

void ReadNonVisual(benchmark::State& state) {
  Read(state, Kind::kNonVisual);
}
void WriteNonVisual(benchmark::State& state) {
  Write(state, Kind::kNonVisual);
}
void FreeNonVisual(benchmark::State& state) {
  Free(state, Kind::kNonVisual);
}
void ReadLabels(benchmark::State& state) {
  Read(state, Kind::kLabels);
}
void WriteLabels(benchmark::State& state) {
  Write(state, Kind::kLabels);
}
void FreeLabels(benchmark::State& state) {
  Free(state, Kind::kLabels);
}
void ShowLabels(benchmark::State& state) {
  Show(state, Kind::kLabels, false);
}
void DrawLabels(benchmark::State& state) {
  Show(state, Kind::kLabels, true);
}
void OpenLabels(benchmark::State& state) {
  Open(state, Kind::kLabels);
}
void ShowMixed(benchmark::State& state) {
  Show(state, Kind::kMixed, false);
}
void DrawMixed(benchmark::State& state) {
  Show(state, Kind::kMixed, true);
}
void ReadMixed(benchmark::State& state) {
  Read(state, Kind::kMixed);
}
void WriteMixed(benchmark::State& state) {
  Write(state, Kind::kMixed);
}
void FreeMixed(benchmark::State& state) {
  Free(state, Kind::kMixed);
}

constexpr benchmark::TimeUnit kUnit = benchmark::kMillisecond;
#define QUILLON_FORM_BENCH(name) \
  BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(kUnit)->Complexity(benchmark::oN)
// Freeing has a middle size as well: two steps of growth show whether it is linear, one may be noise.
#define QUILLON_FREE_BENCH(name)  \
  BENCHMARK(name)                 \
      ->Arg(1000)                 \
      ->Arg(10000)                \
      ->Arg(30000)                \
      ->Arg(100000)               \
      ->Unit(kUnit)               \
      ->Complexity(benchmark::oN) \
      ->Iterations(3)
QUILLON_FORM_BENCH(ReadNonVisual);
QUILLON_FORM_BENCH(WriteNonVisual);
// Each run reads a form outside the timed part: a fixed number of runs keeps the whole short.
QUILLON_FREE_BENCH(FreeNonVisual);
QUILLON_FORM_BENCH(ReadLabels);
QUILLON_FORM_BENCH(WriteLabels);
QUILLON_FREE_BENCH(FreeLabels);
QUILLON_FORM_BENCH(ReadMixed);
QUILLON_FORM_BENCH(WriteMixed);
QUILLON_FREE_BENCH(FreeMixed);
QUILLON_FORM_BENCH(ShowLabels)->Iterations(3);
QUILLON_FORM_BENCH(DrawLabels)->Iterations(3);
QUILLON_FORM_BENCH(OpenLabels)->Iterations(3);
QUILLON_FORM_BENCH(ShowMixed)->Iterations(3);
QUILLON_FORM_BENCH(DrawMixed)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  quillon::vcl::UseOffscreenWhenHeadless();
  quillon::vcl::TApplication app(argc, argv);
  quillon::vcl::RegisterVclClasses();
  quillon::rtl::RegisterClasses({&quillon::TCRC::StaticClass(), &quillon::TFindFiles::StaticClass(),
                                 &quillon::TFileProperties::StaticClass(),
                                 &quillon::TFOperation::StaticClass()});
  // The machine's load beside the figures: a busy machine stretches every time alike.
  std::ifstream loadavg("/proc/loadavg");
  std::string load((std::istreambuf_iterator<char>(loadavg)), std::istreambuf_iterator<char>());
  if (!load.empty() && load.back() == '\n') load.pop_back();
  benchmark::AddCustomContext("loadavg", load.empty() ? "unknown" : load);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
