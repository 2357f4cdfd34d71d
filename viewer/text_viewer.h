#pragma once
// TextViewer: one file shown read-only in the whole console, as text
// (wrapped or not, coloured by the syntax highlighter) or as a hex dump: a
// status line on the top row, the text between, the function-key bar on
// the bottom row. Files of any size are read through four cached blocks;
// nothing depends on reading the whole file.

#include <cstdint>
#include <utility>
#include <vector>

#include "console/input.h"
#include "core/westring.h"
#include "editor/syntax.h"
#include "editor/syntax_state_store.h"
#include "encoding/text_file.h"
#include "ui/function_key_bar.h"
#include "viewer/viewer_lines.h"

class TextViewer {
 public:
  TextViewer();
  ~TextViewer();
  TextViewer(const TextViewer&) = delete;
  TextViewer& operator=(const TextViewer&) = delete;

  // Opens the file (an absolute name) and takes its remembered position
  // and encoding; a startOffset below the file size is shown like a search
  // match. Returns 0 or the errno; nothing is shown on failure.
  int Open(const Westring& fileName, int64_t startOffset = -1);
  // The modal loop: draws, then handles events until viewing ends, and
  // returns the key that ended it: Esc for every ordinary end, Alt+Up or
  // Alt+Down for the previous or next file. With timeoutMs >= 0 it also
  // returns 0 when no event came for that long (viewing goes on; the tests
  // look at the screen then).
  KeyCode Run(int timeoutMs = -1);
  // The end of viewing: the file's position and encoding remembered, the
  // file closed, the clock back. Run's end does not do it.
  void Close();

  // What is on the screen.
  const Westring& FileName() const noexcept { return name_; }
  int64_t Top() const noexcept { return top_; }
  int TopRow() const noexcept { return topRow_; }
  int HorizontalScroll() const noexcept { return hscroll_; }
  bool IsHexMode() const noexcept { return hexMode_; }
  bool IsHighlighting() const noexcept { return highlight_; }
  bool IsFollowing() const noexcept { return following_; }
  int64_t LastFound() const noexcept { return lastFound_; }
  // -1 once the end of the file is on the screen.
  int64_t LastLineStart() const noexcept { return lastLineStart_; }
  TextFile& File() noexcept { return file_; }
  const CSyntaxStateStore& SyntaxStates() const noexcept { return states_; }

 private:
  // A display line drawn on the screen: where it starts, its first screen
  // row and how many of its rows lie above the screen.
  struct TShownLine {
    int64_t start;
    int row;
    int skippedRows;
  };

  // False when the key ends viewing (exitKey_ tells with what).
  bool HandleKey(KeyCode key, const MouseEvent& mouse);
  bool HandleMouse(const MouseEvent& mouse);

  void Redraw();
  void DrawText();
  void DrawHex();
  // Cells of cells from from on; more puts "»" in the last column.
  void DrawRow(int row, const CellString& cells, int from, bool more);
  // Lays out the display line at start into visible_, keeping the cells of
  // columns [from, to), coloured from *state when state is given; *state
  // then moves past the line, exactly when stateExact_ says so (always
  // when stateWanted and something may follow the line on the screen).
  // Returns the next line start, or -1 at the end.
  int64_t LayOut(int64_t start, int from, int to, CContextStack* state, bool stateWanted);
  // Drops the recorded syntax states (the file or its encoding changed).
  void ForgetStates();
  void DrawStatus();
  void DrawKeyBar();
  void DrawFollowWindow();
  void PaintMark();
  int HexAsciiColumn() const;

  // Rows of the display line at start in wrap mode (at least 1).
  int Rows(int64_t start);
  // The cells of the display line at start up to character chars.
  int CellColumn(int64_t start, int64_t offset);
  void StateAt(int64_t offset, CContextStack& state);

  bool Wrapped() const;
  bool AtBeginning() const;
  void StepUp();
  void StepDown();
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();
  void GoHome();
  void GoEnd();
  void Horizontal(int delta);
  // The file may have grown or shrunk: learns its size again.
  void ProbeSize();
  bool HasGrown();
  void Moved();

  void ShowMatch(int64_t offset, int64_t end);
  void Search(bool withDialog, bool invertReverse);
  void GotoLine();
  void GotoOffset();
  void ToggleWrap();
  void ToggleHex();
  void ToggleHighlight();
  void NextTranslation();
  void CodePageList();
  void SelectEncoding();
  void EncodingChanged();
  void StartFollowing();
  void EditHere();
  // Line starts from 0: the start of line count + 1 (wrap off).
  int64_t SkipLines(int64_t count);

  Westring name_;
  TextFile file_;
  CViewerLines lines_;
  bool open_ = false;
  bool savedClock_ = false;

  int width_ = 80;
  int height_ = 23;

  int64_t top_ = 0;
  int topRow_ = 0;  // wrap mode: rows of the top line above the screen
  int hscroll_ = 0;
  bool hexMode_ = false;
  int64_t lastFound_ = -1;
  // The marked match, a byte range; markStart_ -1 for none.
  int64_t markStart_ = -1, markEnd_ = -1;

  // What the last drawing found.
  int64_t lastLineStart_ = -1;
  int64_t windowEnd_ = 0;
  int64_t lastRowLine_ = 0;  // the display line of the last screen row, and
  int lastRowIndex_ = 0;     // that row's index within it
  int64_t lastLineBytes_ = 0;  // the last line shown: its bytes, its
  int lastLineChars_ = 0;       // characters and those of them on the
  int lastShownChars_ = 0;      // screen, for the position in the status line
  bool endOnScreen_ = false;
  int64_t sizeAtDraw_ = 0;
  std::vector<TShownLine> shown_;

  bool highlight_ = false;
  CSyntaxContext syntax_;
  CSyntaxStateStore states_;
  // Places inside the long line that starts at checkpointLine_ where its
  // colouring may resume (positions ascending, with the state there); -1
  // for none. They go with the states.
  int64_t checkpointLine_ = -1;
  std::vector<std::pair<int, CContextStack>> checkpoints_;
  bool stateExact_ = false;  // see LayOut

  bool following_ = false;
  bool wrapToggled_ = false;  // F2 was pressed: the label is "2Unwrap", not "2UnWrap"
  KeyCode exitKey_ = KC_ESC;
  bool pending_ = false;  // an event the mouse repetition took, to handle next
  KeyCode pendingKey_ = KC_NONE;
  MouseEvent pendingMouse_;
  CVisibleCells visible_;  // the line being drawn
  std::vector<Attribute> colours_;  // its colours, when highlighting
  CFunctionKeyBar keyBar_;
};
