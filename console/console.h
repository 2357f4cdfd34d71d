#pragma once
// The character-cell screen that the whole program draws on, and the queue
// its input arrives in. The engine talks only to this class; a ConsoleDevice
// (the GTK window, a headless screen for tests, a remote link) shows it.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "console/cell.h"
#include "console/console_device.h"
#include "console/console_event.h"
#include "console/key_codes.h"
#include "console/event_queue.h"
#include "console/mouse_selection.h"
#include "console/rect.h"
#include "core/estring.h"
#include "core/westring.h"

class PtyTerminal;

class CConsole {
 public:
  using TEvent = TConsoleEvent;
  using CEventQueue = CConsoleEventQueue;

  // The largest screen any device may be given, in cells, and the font sizes
  // a console accepts. No display shows more; larger requests (a hostile
  // settings file, a broken remote peer) are cut to these.
  static constexpr int kMaxSide = 4096;
  static constexpr int kMinFontSize = 4, kMaxFontSize = 200;

  // The console owns the device.
  explicit CConsole(std::unique_ptr<ConsoleDevice> device);
  ~CConsole();
  CConsole(const CConsole&) = delete;
  CConsole& operator=(const CConsole&) = delete;

  ConsoleDevice* Device() { return device_.get(); }

  // Set-up. The size is cut to what the device can show (see FitSize).
  bool SetSize(int columns, int lines, const Estring& fontFamily = Estring(), int fontSize = 0);
  // Lowers size to what SetSize would give: the limits above, then the
  // device's. An empty family or a font size of 0 is filled in with the
  // present font.
  void FitSize(TScreenSize& size);
  void GetSize(int& columns, int& lines) const;
  int Columns() const { return columns_; }
  int Lines() const { return lines_; }
  const Estring& FontFamily() const { return fontFamily_; }
  int FontSize() const { return fontSize_; }
  void SetCodePage(int codePage);
  int CodePage() const { return codePage_; }
  void SetDefaultAttribute(Attribute attr) { defaultAttr_ = attr; }
  Attribute DefaultAttribute() const { return defaultAttr_; }
  void SetTitle(const char* text);  // in the console code page
  void SetTitle(const Westring& text);
  const Westring& Title() const { return title_; }
  void SetRemoteHost(const Estring& host) { remoteHost_ = host; }
  void SetIcons(const std::vector<Estring>& files);

  // Writing cells. Writes clip at the right edge of the line; the rectangle
  // operations expect a rectangle inside the screen.
  void WriteText(int column, int line, const wchar_t* text, Attribute attr);
  void WriteText(int column, int line, const Westring& text, Attribute attr) {
    WriteText(column, line, text.c_str(), attr);
  }
  void WriteText(int column, int line, const char* text, Attribute attr);  // console code page
  void WriteCells(int column, int line, const CellString& cells);
  void WriteCells(int column, int line, const Cell* cells);  // terminated by a 0 character
  void FillCells(int column, int line, int count, Cell cell);
  void SetAttributes(int column, int line, int count, Attribute attr);
  void ClearArea(int column, int line, int width, int height, Attribute attr);
  void ClearScreen();
  void PutCells(int column, int line, int width, int height, const Cell* cells);
  Cell* GetCells(int column, int line, int width, int height) const;  // caller deletes[]
  void GetCells(int column, int line, int width, int height, CellString& out) const;
  void ScrollUp(int column, int line, int width, int height, int count, Attribute fill);
  void ScrollDown(int column, int line, int width, int height, int count, Attribute fill);
  // Teletype output at the cursor, or to an attached terminal. The forms
  // with a length pass NUL bytes on, as a child's output may hold them.
  void Output(const char* utf8);
  void Output(const char* bytes, int length);
  void Output(const Estring& utf8) { Output(utf8.c_str(), utf8.Length()); }
  // The teletype itself, whatever is attached.
  void Teletype(const char* utf8);
  void Teletype(const char* bytes, int length);

  // Where a screen line goes before it scrolls off the top: teletype output
  // and the terminal emulator call it. By default it is appended to the
  // program's scroll-back buffer.
  void SetScrollBackHook(std::function<void(int line)> hook) { scrollBackHook_ = std::move(hook); }
  void SaveLineToScrollBack(int line) {
    if (scrollBackHook_) scrollBackHook_(line);
  }

  // Cursor.
  void SetCursorPosition(int column, int line);
  void GetCursorPosition(int& column, int& line) const;
  int CursorColumn() const { return cursorColumn_; }
  int CursorLine() const { return cursorLine_; }
  void SetCursorSize(int percent);
  int GetCursorSize() const { return cursorSize_; }
  void AdvanceBlink();
  void RestartBlink();
  bool CursorShownNow() const { return cursorSize_ > 0 && blinkPhase_ < 5; }

  // Batching.
  void BeginUpdate();
  void EndUpdate();
  int UpdateDepth() const { return updateDepth_; }

  // Clipboard, bell.
  void CopyToClipboard(const Westring& text);
  void CopyToClipboard(const char* text);  // console code page
  bool GetClipboardText(Westring& text);
  void Beep();

  // Mouse text selection.
  void SetSelectionArea(int left, int top, int right, int bottom);  // inclusive
  void SetSelectionRect(int column, int line, int width, int height);
  void GetSelectionArea(int& left, int& top, int& right, int& bottom) const;
  void ResetSelectionArea();
  // The attribute a cell is shown with (reversed inside a shown selection).
  Attribute EffectiveAttribute(int column, int line) const;

  // Read access for devices and tests; hold the device lock while another
  // thread may draw.
  const Cell& CellAt(int column, int line) const { return rows_[size_t(line)][column]; }
  // All cells, line after line (puts the lines back in order first).
  const Cell* Cells() const;

  // Input. The producers: a device's GUI thread, a remote link, a test.
  CEventQueue& Queue() { return queue_; }
  bool GetEvent(TEvent& event, uint32_t timeoutMs);
  void PutEvent(const TEvent& event) { queue_.Put(event); }
  // A translated key or a character from the input method; goes to an
  // attached terminal instead of the queue.
  void DeliverKey(KeyCode code, int shift, wchar_t character);
  // Pointer events in cell units. They run the text selection first, which
  // may consume them. Return false when the event was not handled.
  bool PointerPress(int column, int line, int button, bool doubleClick, int shift);
  bool PointerRelease(int column, int line, int button, int shift);
  bool PointerMotion(int column, int line, int heldButton, int shift);
  void Wheel(int delta, int shift);
  // The window manager asked to close the window: the engine decides, so the
  // request arrives as F10. Remote mode also counts the requests, to offer
  // ending a session whose engine does not answer.
  void CloseRequested();
  int CloseRequests() const { return closeRequests_; }

  // Terminal attachment (keys and output go to a child program's terminal).
  void AttachTerminal(PtyTerminal* terminal);  // takes ownership
  void DetachTerminal();
  PtyTerminal* Terminal() { return terminal_; }

 private:
  void SetUpScreen();
  void Redraw(const CellRect& rect);
  void RenderNow(const CellRect& rect);
  void Scroll(int column, int line, int width, int height, int count, Attribute fill, bool up);
  // Tells the device, or inside a batch remembers to tell it at its end.
  void CursorChanged(int oldColumn, int oldLine);
  // Stores one cell; returns whether it changed.
  bool StoreCell(int column, int line, Cell cell);
  void OutputNewLine(std::vector<Cell>& lineBuffer, int& column, int& line);
  void StoreLine(const std::vector<Cell>& lineBuffer, int line);
  Westring SelectedText() const;
  bool InSelectionArea(int column, int line) const;
  void PutPointerEvent(int type, int button, int shift, int column, int line);
  void HideSelection();

  int columns_ = 80;
  int lines_ = 25;
  int fontSize_ = 12;
  Estring fontFamily_;
  int codePage_ = 850;
  int cursorSize_ = 0;
  int cursorColumn_ = 0;
  int cursorLine_ = 0;
  Attribute defaultAttr_ = kInitialAttribute;
  std::atomic<int> blinkPhase_{0};  // 0..9: the cursor shows for 0..4
  Estring remoteHost_;
  Westring title_;
  // The cells, and where each screen line's cells start: a scroll of whole
  // lines moves these pointers rather than the cells, so that a command
  // printing many lines costs a few pointers a line. Cells() puts the lines
  // back in order.
  mutable std::vector<Cell> cells_;
  mutable std::vector<Cell*> rows_;
  CEventQueue queue_;
  PtyTerminal* terminal_ = nullptr;
  std::function<void(int)> scrollBackHook_;
  std::atomic<int> closeRequests_{0};

  int updateDepth_ = 0;
  CellRect dirty_;  // empty while nothing waits for EndUpdate
  // The cursor moved or changed inside a batch: the device hears of it at
  // EndUpdate, with where it was when the batch began.
  bool cursorPending_ = false;
  int pendingColumn_ = 0, pendingLine_ = 0;

  // Where dragging selects text, inclusive; all 0 means nowhere.
  int allowedLeft_ = 0, allowedTop_ = 0, allowedRight_ = 0, allowedBottom_ = 0;
  MouseSelection selection_;

  // Last, so that it is destroyed first: a device's threads (the window's
  // GUI and blink threads) read the cells and must stop while they exist.
  std::unique_ptr<ConsoleDevice> device_;
};

// The one console of the process; every part of the engine draws on it.
extern CConsole* g_console;
