#pragma once
// What shows a console's cells: the GTK window, the headless test screen, or
// the link to a remote front end. The console keeps the cells and decides what
// changed; a device only shows it.

#include <vector>

#include "console/cell.h"
#include "console/rect.h"
#include "core/estring.h"
#include "core/mutex.h"
#include "core/westring.h"

class CConsole;

// A screen size with its font; a font size of 0 or an empty family means the
// console's present one.
struct TScreenSize {
  int columns = 0;
  int lines = 0;
  Estring fontFamily;
  int fontSize = 0;

  bool operator==(const TScreenSize& other) const {
    return columns == other.columns && lines == other.lines && fontSize == other.fontSize &&
           fontFamily.EqualsExact(other.fontFamily.c_str());
  }
  bool operator!=(const TScreenSize& other) const { return !(*this == other); }
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Called once when the console takes the device.
  virtual void Attach(CConsole* console) { console_ = console; }

  // The device lock: it serialises the engine's drawing with every other
  // thread that draws or reads the cells (a progress thread, the window's
  // GUI and blink threads), and guards the console's cells, cursor, dirty
  // rectangle and selection. Recursive. The window uses the GDK lock instead.
  // Held for a scope with std::lock_guard<ConsoleDevice>.
  virtual void Lock() { lock_.Lock(); }
  virtual void Unlock() { lock_.Unlock(); }
  void lock() { Lock(); }
  void unlock() { Unlock(); }

  // Lowers size to the largest the device can show (a window cannot be
  // larger than its screen or than the pixels X and Cairo allow); a device
  // without such limits leaves it. Lock held.
  virtual void FitSize(TScreenSize& size) {}

  // The console was given a new size or font; the cells are already replaced.
  virtual void Resize(int columns, int lines, const Estring& fontFamily, int fontSize) = 0;

  // The cells of rect changed (or must be shown again). Lock held.
  virtual void Render(const CellRect& rect) = 0;

  // The cells of rect are about to move (nothing is batched); a device that
  // moves pixels removes anything it drew over the cells, such as the cursor.
  virtual void PrepareScroll(const CellRect& rect) {}

  // The cells of rect moved by count lines (up or down); the console renders
  // the freed lines afterwards. A device that cannot move pixels renders rect.
  virtual void Scroll(const CellRect& rect, int count, bool up, Attribute fill) = 0;

  // The cursor moved from (oldColumn, oldLine), or its size or blink phase
  // changed; the new state is read from the console. Lock held.
  virtual void CursorChanged(int oldColumn, int oldLine) = 0;

  virtual void SetTitle(const Westring& title) = 0;
  virtual void SetIcons(const std::vector<Estring>& files) {}
  virtual void CopyToClipboard(const Westring& text) = 0;
  virtual bool GetClipboardText(Westring& text) = 0;
  virtual void Beep() {}

  // The area where dragging selects text changed (inclusive; all 0: none).
  virtual void SelectionAreaChanged(int left, int top, int right, int bottom) {}

  // The engine is about to wait for input: send what is still batched.
  virtual void Flush() {}

 protected:
  CConsole* console_ = nullptr;

 private:
  CMutex lock_;
};
