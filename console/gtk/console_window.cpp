/*
 * Shows a CConsole in a GTK window: cells are drawn into an off-screen pixmap line by line
 * (backgrounds as filled rectangles, text through one Pango layout per line snapped to the cell
 * grid, box glyphs painted after), and exposes copy the pixmap to the window. A GUI thread runs
 * the main loop and a blink thread; the GDK lock serves as the device lock. The font and grid are
 * fitted to the screen, and key, pointer, wheel, close and map events become calls on the console.
 */
#include "console/gtk/console_window.h"

#include <gdkmm/display.h>
#include <gdkmm/pixbuf.h>
#include <gdkmm/pixmap.h>
#include <gdkmm/screen.h>
#include <gtk/gtk.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/main.h>
#include <pango/pangocairo.h>
#include <pangomm/context.h>

#include <memory>

#include "console/console.h"
#include "console/gtk/box_painter.h"
#include "console/gtk/gui_thread.h"
#include "console/box_glyphs.h"
#include "console/key_translation.h"
#include "console/input.h"
#include "console/palette.h"
#include "core/utf8.h"

namespace {

// X pixmaps and Cairo image surfaces are at most this many pixels a side.
constexpr int kMaxSurfaceSide = 32767;
// The smallest screen worth shrinking the font for.
constexpr int kUsableColumns = 80, kUsableLines = 25;

// U+202D LEFT-TO-RIGHT OVERRIDE: the cells are a grid in logical order, so
// right-to-left text must not be reordered across cells.
const char kLeftToRightOverride[] = "\xE2\x80\xAD";
// The override's length in UTF-8 bytes; every line's text starts with it, so the first cell's
// bytes begin at this offset.
constexpr int kOverrideBytes = 3;

void SetSourcePalette(const Cairo::RefPtr<Cairo::Context>& cr, int index) {
  // Only the low four bits choose the entry, so any index falls inside the 16 colours; the 16-bit
  // channels are scaled to Cairo's 0..1.
  const PaletteEntry& p = kPalette[index & 15];
  cr->set_source_rgb(p.red / 65535.0, p.green / 65535.0, p.blue / 65535.0);
}

// Puts every cell's glyphs at exactly its cell, whatever advance the font
// (or a fallback font) gives them, so that columns never drift.
void SnapGlyphsToCells(PangoLayout* layout, int cellWidth) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (!line) return;
  const char* text = pango_layout_get_text(layout);
  for (GSList* r = line->runs; r; r = r->next) {
    PangoGlyphItem* run = static_cast<PangoGlyphItem*>(r->data);
    PangoGlyphString* glyphs = run->glyphs;
    const int itemOffset = run->item->offset;
    const int itemLength = run->item->length;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      const int cluster = glyphs->log_clusters[i];
      PangoGlyphGeometry& g = glyphs->glyphs[i].geometry;
      const bool firstOfCluster = i == 0 || glyphs->log_clusters[i - 1] != cluster;
      // Only the first glyph of a cluster is given the cells' width; later glyphs of the cluster,
      // and the override's glyphs before the first cell, take no width.
      if (!firstOfCluster || itemOffset + cluster < kOverrideBytes) {
        g.width = 0;
        continue;
      }
      int next = itemLength;
      for (int j = i + 1; j < glyphs->num_glyphs; ++j)
        if (glyphs->log_clusters[j] != cluster) {
          next = glyphs->log_clusters[j];
          break;
        }
      // The cluster's bytes, from its start to the next cluster or the item's end, are counted as
      // characters; each cell put one character in the text, so a cluster of two characters spans
      // two cells.
      const int chars = int(g_utf8_strlen(text + itemOffset + cluster, next - cluster));
      const int wanted = chars * cellWidth * PANGO_SCALE;
      // A narrower glyph is centred in its cells: a 7-pixel glyph in a 9-pixel cell moves right by
      // 1 pixel (in Pango units).
      if (g.width < wanted) g.x_offset += (wanted - g.width) / 2;
      g.width = wanted;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- drawing area

CConsoleDrawingArea::CConsoleDrawingArea(CConsoleWindow& window) : window_(window) {
  set_double_buffered(false);
}

// Creates the backing pixmap on first use, sized to the whole screen in pixels and cleared to
// black; returns false when the widget has no window or the size is out of range, and then nothing
// is drawn.
bool CConsoleDrawingArea::EnsurePixmap() {
  if (pixmap_) return true;
  if (!get_window()) realize();
  Glib::RefPtr<Gdk::Window> window = get_window();
  if (!window) return false;
  const CConsole& console = window_.Console();
  const int width = window_.CellWidth() * console.Columns(), height = window_.CellHeight() * console.Lines();
  // The console was fitted to the screen; this only keeps a surface Cairo
  // cannot make from ever being asked for.
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return false;
  pixmap_ = Gdk::Pixmap::create(window, width, height, window->get_depth());
  if (!pixmap_) return false;
  Cairo::RefPtr<Cairo::Context> cr = pixmap_->create_cairo_context();
  cr->set_source_rgb(0, 0, 0);
  cr->paint();
  // The fresh black pixmap stands for the whole area, so all of it is exposed again.
  queue_draw();
  return true;
}

void CConsoleDrawingArea::RenderCells(const CellRect& rect, bool withCursor) {
  const CConsole& console = window_.Console();
  // The rectangle is clipped to the screen; an empty or off-screen rectangle, or a missing pixmap,
  // draws nothing.
  int left = std::max(0, rect.column), top = std::max(0, rect.line);
  int right = std::min(console.Columns(), rect.Right()), bottom = std::min(console.Lines(), rect.Bottom());
  if (right <= left || bottom <= top || !EnsurePixmap()) return;
  Cairo::RefPtr<Cairo::Context> cr = pixmap_->create_cairo_context();
  Glib::RefPtr<Pango::Layout> layout = Pango::Layout::create(cr);
  layout->set_font_description(window_.Font());
  for (int line = top; line < bottom; ++line) RenderLine(cr, layout, line, left, right - left);

  const int cw = window_.CellWidth(), ch = window_.CellHeight();
  const int cc = console.CursorColumn(), cl = console.CursorLine();
  if (withCursor && console.CursorShownNow() && cl >= top && cl < bottom && cc >= left && cc < right) {
    // The cursor size is a percentage of the cell height, capped at 100, and grows up from the
    // cell's bottom: 25% of a 16-pixel cell is 4 pixels high, starting at (line + 1) * 16 - 4.
    const int size = std::min(100, console.GetCursorSize());
    const int h = ch * size / 100;
    // The background is the attribute's upper bits; on backgrounds 0 and 1 the cursor is white, on
    // any other black.
    const int background = console.CellAt(cc, cl).attr >> 4;
    if (background <= 1)
      cr->set_source_rgb(1, 1, 1);
    else
      cr->set_source_rgb(0, 0, 0);
    cr->rectangle(cc * cw, (cl + 1) * ch - h, cw, h);
    cr->fill();
  }
  // The pixmap already holds the new cells, so only their pixel rectangle is queued for expose.
  queue_draw_area(left * cw, top * ch, (right - left) * cw, (bottom - top) * ch);
}

void CConsoleDrawingArea::RenderLine(const Cairo::RefPtr<Cairo::Context>& cr,
                                     const Glib::RefPtr<Pango::Layout>& layout, int line, int column, int width) {
  const CConsole& console = window_.Console();
  const int cw = window_.CellWidth(), ch = window_.CellHeight();
  const int x0 = column * cw, y = line * ch;

  cr->save();
  // Clipping to the span keeps overhanging glyphs from spilling into cells outside it.
  cr->rectangle(x0, y, width * cw, ch);
  cr->clip();
  cr->set_antialias(Cairo::ANTIALIAS_NONE);

  // Backgrounds as exact cell rectangles, one per run of equal colour.
  for (int c = 0; c < width;) {
    const int background = console.EffectiveAttribute(column + c, line) >> 4;
    int end = c + 1;
    while (end < width && (console.EffectiveAttribute(column + end, line) >> 4) == background) ++end;
    SetSourcePalette(cr, background);
    cr->rectangle(x0 + c * cw, y, (end - c) * cw, ch);
    cr->fill();
    c = end;
  }
  cr->set_antialias(Cairo::ANTIALIAS_DEFAULT);

  // Text: one layout for the line, one foreground attribute per run. Spaces
  // never break a run; box glyphs are left blank here and drawn afterwards.
  Estring text(kLeftToRightOverride);
  Pango::AttrList attributes;
  // Offsets are in bytes of text and start after the override; a run's foreground covers from
  // runStart to the byte where the next visible character changes colour.
  int runStart = kOverrideBytes;
  int runForeground = -1;
  bool hasBoxGlyphs = false;
  // Adds the foreground attribute for the open run; before the first visible character
  // runForeground is -1 and nothing is added.
  auto closeRun = [&](int end) {
    if (runForeground < 0 || end <= runStart) return;
    const PaletteEntry& p = kPalette[runForeground];
    Pango::Attribute fg = Pango::Attribute::create_attr_foreground(p.red, p.green, p.blue);
    fg.set_start_index(runStart);
    fg.set_end_index(end);
    attributes.insert(fg);
  };
  for (int c = 0; c < width; ++c) {
    const Cell& cell = console.CellAt(column + c, line);
    wchar_t character = cell.ch;
    if (IsBoxGlyph(character)) {
      hasBoxGlyphs = true;
      character = L' ';
    }
    // Empty cells and the all-ones character become spaces, so every cell gives exactly one
    // character to the layout.
    if (character == 0 || character == wchar_t(0xFFFFFFFF)) character = L' ';
    const int foreground = console.EffectiveAttribute(column + c, line) & 15;
    // Spaces never start a run, as their foreground does not show; a line of words in one colour
    // stays one attribute whatever colour its spaces carry.
    if (character != L' ' && foreground != runForeground) {
      closeRun(text.Length());
      runStart = text.Length();
      runForeground = foreground;
    }
    wchar_t one[2] = {character, 0};
    text.Append(Utf8Encode(one, 1));
  }
  closeRun(text.Length());
  layout->set_text(text.c_str());
  layout->set_attributes(attributes);
  SnapGlyphsToCells(layout->gobj(), cw);
  cr->move_to(x0, y + window_.Baseline());
  pango_cairo_show_layout_line(cr->cobj(), pango_layout_get_line_readonly(layout->gobj(), 0));

  // Box glyphs were blanked in the text and are painted here, each in its cell's own foreground,
  // so their strokes meet the next cell exactly.
  if (hasBoxGlyphs) {
    for (int c = 0; c < width; ++c) {
      const wchar_t character = console.CellAt(column + c, line).ch;
      if (!IsBoxGlyph(character)) continue;
      SetSourcePalette(cr, console.EffectiveAttribute(column + c, line) & 15);
      PaintBoxGlyph(cr, character, x0 + c * cw, y, cw, ch);
    }
  }
  cr->restore();
}

void CConsoleDrawingArea::ScrollPixels(const CellRect& rect, int count, bool up) {
  if (!pixmap_) return;
  const int cw = window_.CellWidth(), ch = window_.CellHeight();
  const int kept = rect.height - count;
  const int sourceLine = up ? rect.line + count : rect.line;
  const int targetLine = up ? rect.line : rect.line + count;
  GdkDrawable* drawable = GDK_DRAWABLE(pixmap_->gobj());
  GdkGC* gc = gdk_gc_new(drawable);
  gdk_draw_drawable(drawable, gc, drawable, rect.column * cw, sourceLine * ch, rect.column * cw, targetLine * ch,
                    rect.width * cw, kept * ch);
  g_object_unref(gc);
  queue_draw_area(rect.column * cw, targetLine * ch, rect.width * cw, kept * ch);
}

bool CConsoleDrawingArea::on_expose_event(GdkEventExpose* event) {
  // Before the pixmap exists there is nothing to copy; the event is still reported handled.
  if (!pixmap_) return true;
  Cairo::RefPtr<Cairo::Context> cr = get_window()->create_cairo_context();
  gdk_cairo_set_source_pixmap(cr->cobj(), pixmap_->gobj(), 0, 0);
  cr->rectangle(event->area.x, event->area.y, event->area.width, event->area.height);
  cr->fill();
  return true;
}

// ---------------------------------------------------------------- window

CConsoleWindow::CConsoleWindow() : area_(*this) {
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK | Gdk::KEY_PRESS_MASK |
             Gdk::KEY_RELEASE_MASK | Gdk::SCROLL_MASK);
  set_resizable(false);
  add(area_);
  area_.show();
}

CConsoleWindow::~CConsoleWindow() {
  if (guiThread_.joinable()) {
    // The GUI thread may not have entered the main loop yet; quit only once
    // it has, or the loop would start after the quit and never end.
    for (;;) {
      gdk_threads_enter();
      const bool running = gtk_main_level() > 0;
      if (running) Gtk::Main::quit();
      gdk_threads_leave();
      if (running) break;
      g_usleep(10000);
    }
    guiThread_.join();
  }
  if (inputMethod_) g_object_unref(inputMethod_);
}

void CConsoleWindow::Start() { guiThread_ = std::thread(&CConsoleWindow::RunGuiThread, this); }

void CConsoleWindow::RunGuiThread() {
  blinkThread_ = std::thread(&CConsoleWindow::RunBlinkThread, this);
  gdk_threads_enter();
  Gtk::Main::run(*this);
  gdk_threads_leave();
  // The blink thread is told to stop and joined only after the main loop ends, so it never
  // outlives the GUI thread.
  stopBlink_.Signal();
  blinkThread_.join();
}

void CConsoleWindow::RunBlinkThread() {
  // Advances the console's blink phase every 100 ms; the loop ends only when stopBlink_ is
  // signalled and Wait returns 0.
  do {
    console_->AdvanceBlink();
  } while (stopBlink_.Wait(100) != 0);
}

// The device lock is the GDK lock, so the engine's drawing and GTK's own handlers exclude each
// other.
void CConsoleWindow::Lock() { gdk_threads_enter(); }
void CConsoleWindow::Unlock() { gdk_threads_leave(); }

CConsoleWindow::CellMetrics CConsoleWindow::MeasureCell(const Pango::FontDescription& font, int fontSize) {
  Glib::RefPtr<Pango::Context> context = area_.get_pango_context();
  Glib::RefPtr<Pango::Font> loaded = context ? context->load_font(font) : Glib::RefPtr<Pango::Font>();
  CellMetrics cell;
  if (loaded) {
    // Glyph number 65 (an index, not the letter A) gives the cell in the
    // monospaced fonts the console is meant for.
    Pango::Rectangle logical = loaded->get_glyph_logical_extents(65);
    // Extents are in Pango units of 1024 per pixel (PANGO_SCALE): a width of 9216 gives a 9-pixel
    // cell.
    cell.width = logical.get_width() / 1024;
    cell.height = logical.get_height() / 1024;
    // The logical rectangle's top lies above the baseline at a negative y, so its negation is the
    // ascent.
    cell.baseline = -logical.get_y() / 1024;
    if (cell.width <= 0 || cell.height <= 0) {
      Pango::FontMetrics metrics = loaded->get_metrics();
      cell.width = metrics.get_approximate_char_width() / PANGO_SCALE;
      cell.height = (metrics.get_ascent() + metrics.get_descent()) / PANGO_SCALE;
      cell.baseline = metrics.get_ascent() / PANGO_SCALE;
    }
  }
  if (cell.width <= 0 || cell.height <= 0) {
    // No usable font at all: a cell in proportion to the point size.
    const int pixels = std::max(4, fontSize * 4 / 3);
    cell.width = std::max(2, pixels * 3 / 5);
    cell.height = pixels + pixels / 4;
    cell.baseline = pixels;
  }
  if (cell.baseline <= 0 || cell.baseline > cell.height) cell.baseline = cell.height * 4 / 5;
  return cell;
}

namespace {

Pango::FontDescription FontOf(const Estring& family, int fontSize) {
  Pango::FontDescription font(family.c_str());
  font.set_size(fontSize * 1024);
  return font;
}

}  // namespace

void CConsoleWindow::FitSize(TScreenSize& size) {
  // The screen bounds the window; X pixmaps and Cairo surfaces bound it
  // even where a screen is larger.
  Glib::RefPtr<Gdk::Screen> screen = get_screen();
  const int maxWidth = std::min(kMaxSurfaceSide, screen ? screen->get_width() : kMaxSurfaceSide);
  const int maxHeight = std::min(kMaxSurfaceSide, screen ? screen->get_height() : kMaxSurfaceSide);
  CellMetrics cell = MeasureCell(FontOf(size.fontFamily, size.fontSize), size.fontSize);
  // A font so large that not even a usable screen fits gives way to a
  // smaller one; cells grow about in proportion to the point size.
  const int usableColumns = std::min(size.columns, kUsableColumns);
  const int usableLines = std::min(size.lines, kUsableLines);
  // With 20 points, 20x40 cells and 80x25 cells needing 1600x1000 on a 1280x1024 screen, scale is
  // 0.8 and the font drops to 16 points before measuring again. Each pass lowers the size by at
  // least one, and it never goes below kMinFontSize.
  while (size.fontSize > CConsole::kMinFontSize &&
         (cell.width * usableColumns > maxWidth || cell.height * usableLines > maxHeight)) {
    const double scale = std::min(double(maxWidth) / (cell.width * usableColumns),
                                  double(maxHeight) / (cell.height * usableLines));
    const int smaller = std::min(size.fontSize - 1, int(size.fontSize * scale));
    size.fontSize = std::max(CConsole::kMinFontSize, smaller);
    cell = MeasureCell(FontOf(size.fontFamily, size.fontSize), size.fontSize);
  }
  // Then the grid is cut to what fits at the final font, never below one cell a side.
  size.columns = std::max(1, std::min(size.columns, maxWidth / cell.width));
  size.lines = std::max(1, std::min(size.lines, maxHeight / cell.height));
}

void CConsoleWindow::Resize(int columns, int lines, const Estring& fontFamily, int fontSize) {
  font_ = FontOf(fontFamily, fontSize);
  const CellMetrics cell = MeasureCell(font_, fontSize);
  cellWidth_ = cell.width;
  cellHeight_ = cell.height;
  baseline_ = cell.baseline;
  const int width = cellWidth_ * columns, height = cellHeight_ * lines;
  // The window is resizable only while its size is set, then fixed again; dropping the pixmap
  // makes the next render build one of the new size.
  set_resizable(true);
  resize(width, height);
  area_.set_size_request(width, height);
  set_resizable(false);
  area_.DropPixmap();
}

void CConsoleWindow::Render(const CellRect& rect) { area_.RenderCells(rect); }

void CConsoleWindow::PrepareScroll(const CellRect& rect) {
  // Redraws the cursor's cell without the cursor before its pixels are moved, so the copied pixels
  // carry no cursor.
  const CConsole& console = *console_;
  if (console.GetCursorSize() > 0 && rect.Contains(console.CursorColumn(), console.CursorLine()))
    area_.RenderCells(CellRect{console.CursorColumn(), console.CursorLine(), 1, 1}, false);
}

void CConsoleWindow::Scroll(const CellRect& rect, int count, bool up, Attribute fill) {
  gdk_flush();
  area_.ScrollPixels(rect, count, up);
}

void CConsoleWindow::CursorChanged(int oldColumn, int oldLine) {
  // The old cell is redrawn to erase the cursor there; the new cell only when the cursor moved,
  // since RenderCells draws the cursor where it now is.
  area_.RenderCells(CellRect{oldColumn, oldLine, 1, 1});
  if (oldColumn != console_->CursorColumn() || oldLine != console_->CursorLine())
    area_.RenderCells(CellRect{console_->CursorColumn(), console_->CursorLine(), 1, 1});
}

void CConsoleWindow::SetTitle(const Westring& title) { set_title(ToUtf8(title).c_str()); }

void CConsoleWindow::SetIcons(const std::vector<Estring>& files) {
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  for (const Estring& file : files) {
    // A missing or unreadable icon only costs the icon.
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), &error);
    if (pixbuf)
      icons.push_back(Glib::wrap(pixbuf));
    else if (error)
      g_error_free(error);
  }
  if (!icons.empty()) set_icon_list(icons);
}

void CConsoleWindow::CopyToClipboard(const Westring& text) {
  Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)->set_text(ToUtf8(text).c_str());
}

bool CConsoleWindow::GetClipboardText(Westring& text) {
  // The clipboard answers through the GUI thread's main loop, so the request
  // is made there and this (engine) thread waits for the answer.
  struct Request {
    CEvent done;
    Estring text;
    bool received = false;
  };
  // The request is shared with the callbacks, so it stays alive if this thread stops waiting after
  // 2 seconds and the answer arrives later.
  auto request = std::make_shared<Request>();
  Glib::signal_idle().connect_once([request]() {
    gdk_threads_enter();
    Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)->request_text([request](const Glib::ustring& received) {
      request->text = Estring(received.c_str());
      request->received = true;
      request->done.Signal();
    });
    gdk_threads_leave();
  });
  if (request->done.Wait(2000) != 0 || !request->received) return false;
  text = FromUtf8(request->text);
  return true;
}

void CConsoleWindow::Beep() { Gdk::Display::get_default()->beep(); }

// ---------------------------------------------------------------- input

void CConsoleWindow::EnsureInputMethod() {
  // Created on the first key and kept until the destructor releases it.
  if (inputMethod_) return;
  inputMethod_ = gtk_im_multicontext_new();
  gtk_im_context_set_client_window(inputMethod_, get_window()->gobj());
  g_signal_connect(inputMethod_, "commit", G_CALLBACK(&CConsoleWindow::OnCommit), this);
  gtk_im_context_focus_in(inputMethod_);
}

void CConsoleWindow::OnCommit(GtkIMContext*, const char* text, void* self) {
  CConsoleWindow* window = static_cast<CConsoleWindow*>(self);
  Westring characters;
  // Each committed character is delivered as one key, its code point as the key code, with no
  // shift.
  Utf8Decode(text, -1, characters);
  for (int i = 0; i < characters.Length(); ++i) {
    const wchar_t ch = characters.c_str()[i];
    window->console_->DeliverKey(KeyCode(ch), 0, ch);
  }
}

bool CConsoleWindow::HandleKey(GdkEventKey* event) {
  EnsureInputMethod();
  KeyEventInfo info;
  info.keyval = event->keyval;
  info.state = event->state;
  info.hardwareCode = event->hardware_keycode;
  info.press = event->type == GDK_KEY_PRESS;
  info.unicode = gdk_keyval_to_unicode(event->keyval);
  KeyTranslation result = TranslateKeyEvent(info);
  // Break is handled before any shift update or delivery.
  if (result.outcome == KeyTranslation::kBreak) {
    BreakPressed();
    return true;
  }
  if (result.updatesShiftState) g_shiftState = result.shift;
  if (result.outcome == KeyTranslation::kToInputMethod) {
    // Keys left to the input method come back, if at all, through OnCommit.
    gtk_im_context_filter_keypress(inputMethod_, event);
  } else if (result.outcome == KeyTranslation::kKey) {
    console_->DeliverKey(result.code, result.shift, result.character);
  }
  // Every key event is reported handled, so GTK does no default handling of it.
  return true;
}

bool CConsoleWindow::on_key_press_event(GdkEventKey* event) { return HandleKey(event); }
bool CConsoleWindow::on_key_release_event(GdkEventKey* event) { return HandleKey(event); }

namespace {

// GTK button 1 becomes 1 (left), 3 becomes 2 (right); every other button becomes 3.
int ButtonNumber(guint button) { return button == 1 ? 1 : button == 3 ? 2 : 3; }

}  // namespace

bool CConsoleWindow::on_button_press_event(GdkEventButton* event) {
  // A triple press is swallowed; a double press arrives as a press with doubleClick set.
  if (event->type == GDK_3BUTTON_PRESS) return true;
  const int shift = ShiftStateOfMask(event->state);
  // Pixels become cells by integer division: x 95 with 9-pixel cells is column 10.
  return console_->PointerPress(int(event->x) / cellWidth_, int(event->y) / cellHeight_, ButtonNumber(event->button),
                                event->type == GDK_2BUTTON_PRESS, shift);
}

bool CConsoleWindow::on_button_release_event(GdkEventButton* event) {
  const int shift = ShiftStateOfMask(event->state);
  return console_->PointerRelease(int(event->x) / cellWidth_, int(event->y) / cellHeight_,
                                  ButtonNumber(event->button), shift);
}

bool CConsoleWindow::on_motion_notify_event(GdkEventMotion* event) {
  // When both buttons are held, left is reported.
  const int held = (event->state & GDK_BUTTON1_MASK) ? 1 : (event->state & GDK_BUTTON3_MASK) ? 2 : 0;
  return console_->PointerMotion(int(event->x) / cellWidth_, int(event->y) / cellHeight_, held,
                                 ShiftStateOfMask(event->state));
}

bool CConsoleWindow::on_scroll_event(GdkEventScroll* event) {
  if (event->direction != GDK_SCROLL_UP && event->direction != GDK_SCROLL_DOWN) return false;
  console_->Wheel(event->direction == GDK_SCROLL_UP ? 1 : -1, ShiftStateOfMask(event->state));
  return true;
}

bool CConsoleWindow::on_delete_event(GdkEventAny*) {
  // Returning true keeps GTK from destroying the window; the engine decides through the console.
  console_->CloseRequested();
  return true;
}

bool CConsoleWindow::on_map_event(GdkEventAny*) {
  // While unmapped the console batches all drawing; mapping ends the batch, so what changed
  // meanwhile is rendered once. The flag keeps BeginUpdate and EndUpdate paired when map or unmap
  // events repeat.
  if (unmapped_) {
    unmapped_ = false;
    console_->EndUpdate();
  }
  return false;
}

bool CConsoleWindow::on_unmap_event(GdkEventAny*) {
  if (!unmapped_) {
    unmapped_ = true;
    console_->BeginUpdate();
  }
  return false;
}

bool CConsoleWindow::on_focus_in_event(GdkEventFocus* event) {
  if (inputMethod_) gtk_im_context_focus_in(inputMethod_);
  return Gtk::Window::on_focus_in_event(event);
}

bool CConsoleWindow::on_focus_out_event(GdkEventFocus* event) {
  if (inputMethod_) gtk_im_context_focus_out(inputMethod_);
  return Gtk::Window::on_focus_out_event(event);
}
