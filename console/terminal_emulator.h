#pragma once
// The terminal emulator of the console: draws a child program's output,
// interpreted as the xterm control sequences shells and full-screen programs
// use, into the console's cells, and turns keys into the bytes an xterm sends.
//
// Three layers: CTerminalParser (bytes to sequences), this class (sequences
// to cursor, pen, modes and cell changes) and the console (cells, redraw).

#include <atomic>
#include <memory>
#include <vector>

#include "console/cell.h"
#include "console/pty_terminal.h"
#include "console/terminal_keys.h"
#include "console/terminal_parser.h"

struct TTerminalOptions {
  Attribute defaultAttr = kInitialAttribute;  // blank cells and SGR 0
  bool scrollBack = true;                     // lines scrolled off the top go to the console's scroll-back
  char backspace = 8;                         // the byte BackSpace sends
  // A line feed also returns to the first column, as a terminal's output
  // processing (ONLCR) does for a program that writes LF alone.
  bool lineFeedReturns = false;
};

class CTerminalEmulator : public PtyTerminal, private TerminalParserHandler {
 public:
  // Writes key bytes and answers to status requests to masterFd; a
  // descriptor below 0 writes nothing.
  CTerminalEmulator(CConsole& console, int masterFd, const TTerminalOptions& options);
  // Leaves the alternate screen, so that the screen from before it returns.
  ~CTerminalEmulator() override;
  CTerminalEmulator(const CTerminalEmulator&) = delete;
  CTerminalEmulator& operator=(const CTerminalEmulator&) = delete;

  void KeyInput(KeyCode code, int shift) override;
  void CharacterInput(wchar_t character) override;
  void Output(const char* bytes, int length) override;

 private:
  // TerminalParserHandler.
  void Text(const char* bytes, int length) override;
  void Control(unsigned char byte, bool last) override;
  void Escape(char intermediate, char final) override;
  void ControlSequence(const TControlSequence& sequence) override;

  void BeginChunk();
  void EndChunk();
  void Send(const char* bytes, int length);

  // Characters.
  void DecodeByte(unsigned char byte);
  void FlushIncompleteCharacter();
  void PutCharacter(wchar_t ch);
  void StoreCharacter(wchar_t ch);

  // The cursor row's cells.
  void LoadRow(int row);
  void FlushRow();
  void DropRow();
  void MarkChanged(int left, int right);

  // Cursor and screen operations.
  int EffectiveColumn() const noexcept { return column_ < width_ ? column_ : width_ - 1; }
  void SetColumn(int column) noexcept;
  void SetRow(int row) noexcept;
  // A row counted from the origin: the top of the scrolling region in
  // origin mode (and kept inside it), else the top of the screen.
  void SetRowFromOrigin(int row) noexcept;
  void Home() noexcept;
  void Tab();
  void ResetTabStops();
  void FillWithE();
  void SoftReset();
  void LineFeed();
  void ReverseIndex();
  void ScrollUp(int count);
  void ScrollDown(int count);
  void EraseInLine(int mode);
  void EraseInDisplay(int mode);
  void InsertLines(int count, bool insert);
  void InsertCells(int count);
  void DeleteCells(int count);
  void EraseCells(int count);
  void SelectGraphicRendition(const TControlSequence& sequence);
  void SetPrivateModes(const TControlSequence& sequence, bool on);
  void SetScrollingRegion(const TControlSequence& sequence);
  void Report(const TControlSequence& sequence);
  void SaveCursor() noexcept;
  void RestoreCursor() noexcept;
  void EnterAlternateScreen(bool clear);
  void LeaveAlternateScreen();
  void Reset();
  void ComposeAttribute() noexcept;

  CConsole& console_;
  const int fd_;
  const TTerminalOptions options_;
  CTerminalParser parser_;

  // Screen size as the console had it at the start of the last chunk.
  int width_ = 0, height_ = 0;
  // 0 <= row_ < height_; 0 <= column_ <= width_, where column_ == width_
  // means the last column has been written and the next character wraps.
  int column_ = 0, row_ = 0;
  // What ESC 7 saves and ESC 8 restores: the position, the pen and the
  // modes that place characters.
  struct SavedCursor {
    int column = 0, row = 0;
    int foreground = 7, background = 0;
    bool reverse = false, bold = false, underline = false;
    bool lineDrawing = false, originMode = false;
  };
  SavedCursor saved_;
  // Where the last chunk left the console's cursor (-1: no chunk yet). The
  // console keeps no pending wrap; when its cursor is still there, column_
  // is carried over instead of read back.
  int shownColumn_ = -1, shownRow_ = -1;
  // Scrolling region, inclusive: 0 <= top_ < bottom_ < height_ (or both 0
  // on a one-line screen).
  int top_ = 0, bottom_ = 0;

  Attribute defaultAttr_;
  Attribute attr_;                       // composed from the fields below
  int foreground_ = 7, background_ = 0;  // console colour numbers 0..15
  bool reverse_ = false, bold_ = false, underline_ = false;
  bool insert_ = false;
  std::atomic<bool> applicationCursorKeys_{false};  // read by the thread that delivers keys
  bool applicationKeypad_ = false;  // remembered only: keypad keys send the same bytes
  bool lineDrawing_ = false;
  bool originMode_ = false;  // row positions count from the scrolling region's top
  bool autoWrap_ = true;     // off: characters past the last column overwrite it
  // The columns that stop a tab; one flag a column.
  std::vector<bool> tabStops_;
  bool cursorVisible_ = true;
  int visibleCursorSize_ = 15;  // the size shown while the cursor is visible

  // The cursor row's cells while the chunk writes to it; cachedRow_ -1: none.
  // Cells changedLeft_..changedRight_ (exclusive) differ from the console's.
  int cachedRow_ = -1;
  std::vector<Cell> rowCells_;
  int changedLeft_ = 0, changedRight_ = 0;

  wchar_t lastCharacter_ = 0;  // for the repeat sequence; 0: none yet

  // A UTF-8 character whose bytes have not all arrived, possibly from the
  // previous chunk: utf8Bytes_[0..utf8Length_), utf8Left_ still expected.
  unsigned char utf8Bytes_[4] = {};
  int utf8Length_ = 0, utf8Left_ = 0;
  uint32_t utf8Value_ = 0;

  bool batchOpen_ = false;  // an update batch of the console runs to the chunk's end

  // The whole console area from before the alternate screen; null while the
  // normal screen shows.
  std::unique_ptr<Cell[]> alternateSaved_;
  int alternateWidth_ = 0, alternateHeight_ = 0;
  bool alternateRestoresCursor_ = false;  // entered by 1049
};

// As CreatePtyTerminal, with options given rather than taken from the settings.
PtyTerminal* CreatePtyTerminal(CConsole& console, int masterFd, const TTerminalOptions& options);
