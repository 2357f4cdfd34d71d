// Writing a full 80x25 screen on the headless console, every cell changed,
// so that each write compares, stores and reports its run.

#include <benchmark/benchmark.h>

#include <memory>

#include "console/console.h"
#include "console/headless_device.h"

namespace {

constexpr int kColumns = 80, kLines = 25;

// Each cell takes the next letter after first, cycling through 26; the 80 columns run through the
// alphabet three times and end at first + 1.
Westring LineOf(wchar_t first) {
  Westring line;
  for (int c = 0; c < kColumns; ++c) line.Append(wchar_t(first + c % 26));
  return line;
}

void BM_WriteTextFullScreen(benchmark::State& state) {
  CConsole console(std::make_unique<HeadlessDevice>());
  const Westring lines[2] = {LineOf(L'a'), LineOf(L'A')};
  int frame = 0;
  for (auto _ : state) {
    // frame++ & 1 alternates the lowercase and uppercase line between iterations, so every cell
    // differs from the one it overwrites.
    const Westring& text = lines[frame++ & 1];
    for (int line = 0; line < kLines; ++line) console.WriteText(0, line, text, Attribute(0x17 + line));
    // Emptied each iteration so the recorded output does not accumulate across the timing loop.
    static_cast<HeadlessDevice*>(console.Device())->ClearRecord();
  }
  // One item per cell written: 80 × 25 = 2,000 per iteration.
  state.SetItemsProcessed(state.iterations() * kColumns * kLines);
}
BENCHMARK(BM_WriteTextFullScreen);

void BM_WriteCellsFullScreenBatched(benchmark::State& state) {
  CConsole console(std::make_unique<HeadlessDevice>());
  CellString rows[2];
  for (int c = 0; c < kColumns; ++c) {
    rows[0].Append(Cell{wchar_t(L'a' + c % 26), Attribute(c & 0x7F)});
    rows[1].Append(Cell{wchar_t(L'A' + c % 26), Attribute((c + 1) & 0x7F)});
  }
  int frame = 0;
  for (auto _ : state) {
    console.BeginUpdate();
    // (frame + line) & 1 gives neighbouring lines opposite rows and flips every line on the next
    // frame, so each cell's character and attribute change.
    for (int line = 0; line < kLines; ++line) console.WriteCells(0, line, rows[(frame + line) & 1]);
    console.EndUpdate();
    ++frame;
    static_cast<HeadlessDevice*>(console.Device())->ClearRecord();
  }
  state.SetItemsProcessed(state.iterations() * kColumns * kLines);
}
BENCHMARK(BM_WriteCellsFullScreenBatched);

}  // namespace
