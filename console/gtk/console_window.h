#pragma once
// The GTK window that shows a console: cells drawn with a fixed-pitch Pango
// font into an off-screen pixmap, keys and pointer events turned into console
// input. It runs the GTK main loop in a GUI thread of its own; the engine
// thread reaches it only through the ConsoleDevice calls, under the GDK lock.

#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>
#include <pangomm/fontdescription.h>
#include <pangomm/layout.h>

#include <thread>
#include <unordered_map>

#include "console/console_device.h"
#include "core/event.h"

typedef struct _GtkIMContext GtkIMContext;

class CConsoleWindow;

class CConsoleDrawingArea : public Gtk::DrawingArea {
 public:
  explicit CConsoleDrawingArea(CConsoleWindow& window);

  // Renders cells into the pixmap and queues their area for drawing.
  void RenderCells(const CellRect& rect, bool withCursor = true);
  void ScrollPixels(const CellRect& rect, int count, bool up);
  void DropPixmap() { pixmap_.reset(); }

 protected:
  bool on_expose_event(GdkEventExpose* event) override;

 private:
  bool EnsurePixmap();
  void RenderLine(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Pango::Layout>& layout, int line,
                  int column, int width);

  CConsoleWindow& window_;
  Glib::RefPtr<Gdk::Pixmap> pixmap_;
};

class CConsoleWindow : public Gtk::Window, public ConsoleDevice {
 public:
  CConsoleWindow();
  ~CConsoleWindow() override;

  // Starts the GUI thread; the window shows once it runs.
  void Start();

  // ConsoleDevice.
  void Lock() override;
  void Unlock() override;
  void FitSize(TScreenSize& size) override;
  void Resize(int columns, int lines, const Estring& fontFamily, int fontSize) override;
  void Render(const CellRect& rect) override;
  void PrepareScroll(const CellRect& rect) override;
  void Scroll(const CellRect& rect, int count, bool up, Attribute fill) override;
  void CursorChanged(int oldColumn, int oldLine) override;
  void SetTitle(const Westring& title) override;
  void SetIcons(const std::vector<Estring>& files) override;
  void CopyToClipboard(const Westring& text) override;
  bool GetClipboardText(Westring& text) override;
  void Beep() override;

  CConsole& Console() { return *console_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int Baseline() const { return baseline_; }
  const Pango::FontDescription& Font() const { return font_; }

 protected:
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_key_release_event(GdkEventKey* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_delete_event(GdkEventAny* event) override;
  bool on_map_event(GdkEventAny* event) override;
  bool on_unmap_event(GdkEventAny* event) override;
  bool on_focus_in_event(GdkEventFocus* event) override;
  bool on_focus_out_event(GdkEventFocus* event) override;

 private:
  void RunGuiThread();
  void RunBlinkThread();
  bool HandleKey(GdkEventKey* event);
  void EnsureInputMethod();
  static void OnCommit(GtkIMContext* context, const char* text, void* self);
  struct CellMetrics {
    int width = 0, height = 0, baseline = 0;
  };
  CellMetrics MeasureCell(const Pango::FontDescription& font, int fontSize);

  CConsoleDrawingArea area_;
  std::thread guiThread_;
  std::thread blinkThread_;
  CEvent stopBlink_;
  Pango::FontDescription font_;
  int cellWidth_ = 10;
  int cellHeight_ = 20;
  int baseline_ = 15;
  bool unmapped_ = false;
  GtkIMContext* inputMethod_ = nullptr;
};
