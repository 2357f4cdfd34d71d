#pragma once
// The console device of the remote engine (vo-dovozo): the engine keeps its
// cells itself and sends the front end what changed.

#include "console/console_device.h"
#include "console/remote/engine_link.h"

// Whether a size the front end tells can be a console's: what a front end
// shows, it shows within the console's limits.
bool SizeIsShowable(int columns, int lines);

class CRemoteEngineDevice : public ConsoleDevice {
 public:
  explicit CRemoteEngineDevice(CRemoteEngineLink& link) : link_(link) {}

  // While adopting, size changes are the front end's own size being taken
  // over and are not sent back.
  void SetAdopting(bool adopting) { adopting_ = adopting; }

  void Resize(int columns, int lines, const Estring& fontFamily, int fontSize) override;
  void Render(const CellRect& rect) override;
  void Scroll(const CellRect& rect, int count, bool up, Attribute fill) override;
  void CursorChanged(int oldColumn, int oldLine) override;
  void SetTitle(const Westring& title) override;
  void CopyToClipboard(const Westring& text) override;
  bool GetClipboardText(Westring& text) override;
  void Beep() override;
  void SelectionAreaChanged(int left, int top, int right, int bottom) override;
  void Flush() override { link_.Flush(); }

 private:
  CRemoteEngineLink& link_;
  bool adopting_ = true;
  // What the front end was last told, so that unchanged state is not resent.
  int sentColumn_ = -1, sentLine_ = -1, sentSize_ = -1;
};
