// Reading and writing stored forms of many components: non-visual ones (TCRC) and labels in a
// form, off screen. Each size runs its own text, made once; the time of a run grows with the
// number of components, and the ratio of two sizes shows whether that growth stays linear.
//
//   build/bench/form_stream_bench --benchmark_filter='/100000'
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <map>
#include <memory>
#include <string>

#include "quillon/crc.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/forms.h"
#include "quillon/vcl/headless.h"
#include "quillon/vcl/register.h"

namespace {

using quillon::rtl::TComponent;

enum class Kind { kNonVisual, kLabels };

std::string FormText(Kind kind, int count) {
  std::string text = "object Form1: TForm\n  Width = 808\n  Height = 627\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    if (kind == Kind::kNonVisual) {
      text += "  object CRC" + n + ": TCRC\n    InitValue = " + n + "\n    CRC = 0\n  end\n";
    } else {
      text += "  object Label" + n + ": TLabel\n    Left = " + std::to_string(i % 700) +
              "\n    Top = " + std::to_string(i % 500) +
              "\n    Width = 40\n    Height = 13\n    AutoSize = False\n" + "    Caption = 'Label " + n +
              "'\n  end\n";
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

void Read(benchmark::State& state, Kind kind) {
  const std::string& text = CachedText(kind, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<TComponent> form = quillon::rtl::CreateComponentFromText(text);
    benchmark::DoNotOptimize(form.get());
    state.PauseTiming();  // freeing the form is not reading it
    QCoreApplication::sendPostedEvents();
    form.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Write(benchmark::State& state, Kind kind) {
  const std::unique_ptr<TComponent> form =
      quillon::rtl::CreateComponentFromText(CachedText(kind, static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::string text = quillon::rtl::WriteComponentText(*form);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Free(benchmark::State& state, Kind kind) {
  const std::string& text = CachedText(kind, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TComponent> form = quillon::rtl::CreateComponentFromText(text);
    // What the event loop would have done meanwhile: Qt posts an event to every new widget, and
    // each widget freed with its event still queued searches the whole queue for it.
    QCoreApplication::sendPostedEvents();
    state.ResumeTiming();
    form.reset();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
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

constexpr benchmark::TimeUnit kUnit = benchmark::kMillisecond;
BENCHMARK(ReadNonVisual)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(kUnit);
BENCHMARK(WriteNonVisual)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(kUnit);
// Each run reads a form outside the timed part: a fixed number of runs keeps the whole short.
BENCHMARK(FreeNonVisual)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(kUnit)->Iterations(2);
BENCHMARK(ReadLabels)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(kUnit);
BENCHMARK(WriteLabels)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(kUnit);
BENCHMARK(FreeLabels)->Arg(20000)->Arg(40000)->Arg(100000)->Unit(kUnit)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  quillon::vcl::UseOffscreenWhenHeadless();
  quillon::vcl::TApplication app(argc, argv);
  quillon::vcl::RegisterVclClasses();
  quillon::rtl::RegisterClass(quillon::TCRC::StaticClass());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
