// Rendering a full 80x25 screen of cells with random colours into the
// window's off-screen pixmap, as the engine's drawing does after a full
// redraw. Needs a display (run it under Xvfb).

#include <benchmark/benchmark.h>
#include <stdio.h>

#include <memory>
#include <random>

#include "console/console.h"
#include "console/gtk/window_console.h"
#include "console/gtk/gui_thread.h"

namespace {

CConsole* g_benchConsole = nullptr;

void FillRandom(CConsole& console, std::mt19937& random) {
  console.BeginUpdate();
  for (int line = 0; line < console.Lines(); ++line) {
    CellString row;
    for (int c = 0; c < console.Columns(); ++c)
      row.Append(Cell{wchar_t(L'!' + random() % 90), Attribute(random() & 0xFF)});
    console.WriteCells(0, line, row);
  }
  console.EndUpdate();
}

void BM_RenderFullScreen(benchmark::State& state) {
  CConsole& console = *g_benchConsole;
  std::mt19937 random(1);
  const CellRect all{0, 0, console.Columns(), console.Lines()};
  for (auto _ : state) {
    state.PauseTiming();
    console.BeginUpdate();
    FillRandom(console, random);
    state.ResumeTiming();
    // EndUpdate renders the whole screen at once.
    console.EndUpdate();
  }
  (void)all;
  state.SetItemsProcessed(state.iterations() * console.Columns() * console.Lines());
}
BENCHMARK(BM_RenderFullScreen)->Unit(benchmark::kMillisecond);

void BM_RenderFrameLines(benchmark::State& state) {
  // Panels are mostly frames: box-drawing characters drawn as shapes.
  CConsole& console = *g_benchConsole;
  CellString frame, blank;
  for (int c = 0; c < console.Columns(); ++c) {
    frame.Append(Cell{wchar_t(c % 40 == 0 ? 0x2551 : 0x2550), 0x1B});
    blank.Append(Cell{L' ', 0x1B});
  }
  for (auto _ : state) {
    console.BeginUpdate();
    for (int line = 0; line < console.Lines(); ++line) console.WriteCells(0, line, blank);
    console.EndUpdate();
    console.BeginUpdate();
    for (int line = 0; line < console.Lines(); ++line) console.WriteCells(0, line, frame);
    console.EndUpdate();
  }
  state.SetItemsProcessed(state.iterations() * 2 * console.Columns() * console.Lines());
}
BENCHMARK(BM_RenderFrameLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Estring error;
  if (!InitializeGtk(argc, argv, error)) {
    fprintf(stderr, "window_render_bench: %s (run it under Xvfb)\n", error.c_str());
    return 1;
  }
  std::unique_ptr<CConsole> console = CreateWindowConsole();
  g_benchConsole = console.get();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  console.reset();
  return 0;
}
