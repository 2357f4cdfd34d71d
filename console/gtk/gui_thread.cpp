#include "console/gtk/gui_thread.h"

#include <stdlib.h>

#include <gtk/gtk.h>
#include <gtkmm/main.h>

namespace {

void LockGdk() { GdkLock().Lock(); }
void UnlockGdk() { GdkLock().Unlock(); }

}  // namespace

CMutex& GdkLock() {
  static CMutex lock;
  return lock;
}

bool InitializeGtk(int& argc, char**& argv, Estring& error) {
  gdk_threads_set_lock_functions(G_CALLBACK(LockGdk), G_CALLBACK(UnlockGdk));
  gdk_threads_init();
  // Gtk::Main ends the process when it cannot open the display; ask first so
  // that the user gets a message that names the display.
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = getenv("DISPLAY");
    if (display && *display)
      error = Estring::Printf("cannot open display \"%s\"", display);
    else
      error = Estring("cannot open a display: DISPLAY is not set");
    return false;
  }
  static Gtk::Main* main = new Gtk::Main(argc, argv);
  (void)main;
  return true;
}
