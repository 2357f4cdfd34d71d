#include "mounts/gio_eject.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <type_traits>

#include "core/utf8.h"

namespace {

// The few GLib and GIO types used, as the C library defines them.
using gboolean = int;
struct GError {
  uint32_t domain;
  int code;
  char* message;
};
struct GFile;
struct GMount;
struct GMainContext;
struct GAsyncResult;
using GAsyncReadyCallback = void (*)(void* sourceObject, GAsyncResult* result, void* userData);

struct GioApi {
  GFile* (*fileNewForPath)(const char*);
  GMount* (*findEnclosingMount)(GFile*, void*, GError**);
  gboolean (*canEject)(GMount*);
  gboolean (*canUnmount)(GMount*);
  void (*eject)(GMount*, int, void*, void*, GAsyncReadyCallback, void*);
  gboolean (*ejectFinish)(GMount*, GAsyncResult*, GError**);
  void (*unmount)(GMount*, int, void*, void*, GAsyncReadyCallback, void*);
  gboolean (*unmountFinish)(GMount*, GAsyncResult*, GError**);
  void (*objectUnref)(void*);
  void (*errorFree)(GError*);
  GMainContext* (*contextNew)();
  void (*contextPush)(GMainContext*);
  void (*contextPop)(GMainContext*);
  gboolean (*contextIteration)(GMainContext*, gboolean);
};

// Null when libgio is not installed. Loaded once and kept for the run.
const GioApi* Gio() {
  static const GioApi* api = [] () -> const GioApi* {
    void* gio = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!gio) return nullptr;
    static GioApi loaded;
    bool complete = true;
    // dlsym on the library's handle finds GLib's and GObject's symbols
    // too: they are libgio's own dependencies.
    auto bind = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(gio, name));
      if (!slot) complete = false;
    };
    bind(loaded.fileNewForPath, "g_file_new_for_path");
    bind(loaded.findEnclosingMount, "g_file_find_enclosing_mount");
    bind(loaded.canEject, "g_mount_can_eject");
    bind(loaded.canUnmount, "g_mount_can_unmount");
    bind(loaded.eject, "g_mount_eject_with_operation");
    bind(loaded.ejectFinish, "g_mount_eject_with_operation_finish");
    bind(loaded.unmount, "g_mount_unmount_with_operation");
    bind(loaded.unmountFinish, "g_mount_unmount_with_operation_finish");
    bind(loaded.objectUnref, "g_object_unref");
    bind(loaded.errorFree, "g_error_free");
    bind(loaded.contextNew, "g_main_context_new");
    bind(loaded.contextPush, "g_main_context_push_thread_default");
    bind(loaded.contextPop, "g_main_context_pop_thread_default");
    bind(loaded.contextIteration, "g_main_context_iteration");
    return complete ? &loaded : nullptr;
  }();
  return api;
}

// What the completion hands back. On the heap: an eject that outlives the
// wait completes into a record nobody frees rather than into a stack gone.
struct Completion {
  const GioApi* api;
  bool ejecting;
  bool done = false;
  bool ok = false;
  Estring message;
};

void Completed(void* source, GAsyncResult* result, void* data) {
  Completion& c = *static_cast<Completion*>(data);
  GError* error = nullptr;
  GMount* mount = static_cast<GMount*>(source);
  c.ok = c.ejecting ? c.api->ejectFinish(mount, result, &error) : c.api->unmountFinish(mount, result, &error);
  if (error) {
    c.message = Estring(error->message ? error->message : "");
    c.api->errorFree(error);
  }
  c.done = true;
}

}  // namespace

bool EjectThroughGio(const Estring& mountPoint, int timeoutMs, TEjectResult& result) {
  const GioApi* api = Gio();
  if (!api) return false;
  result = TEjectResult();
  // The completion comes through a context of the ejects' own, whatever
  // main loop another thread (the window's) runs. One for the run: GIO's
  // volume monitor, made under it on the first eject, learns of later
  // mounts through it, so what waits there is handled before each eject.
  static GMainContext* const context = api->contextNew();
  api->contextPush(context);
  for (int i = 0; i < 1000 && api->contextIteration(context, 0); ++i) {
  }
  GFile* file = api->fileNewForPath(mountPoint.c_str());
  GError* error = nullptr;
  GMount* mount = api->findEnclosingMount(file, nullptr, &error);
  api->objectUnref(file);
  if (!mount) {
    result.message = FromUtf8(Estring(error && error->message ? error->message : "No mount found"));
    if (error) api->errorFree(error);
  } else if (!api->canEject(mount) && !api->canUnmount(mount)) {
    result.message = Westring(L"This medium cannot be ejected");
    api->objectUnref(mount);
  } else {
    auto* completion = new Completion{api, api->canEject(mount) != 0, false, false, Estring()};
    if (completion->ejecting)
      api->eject(mount, 0, nullptr, nullptr, Completed, completion);
    else
      api->unmount(mount, 0, nullptr, nullptr, Completed, completion);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!completion->done && Clock::now() < deadline)
      if (!api->contextIteration(context, 0)) usleep(10000);
    if (!completion->done) {
      result.outcome = kEjectTimedOut;
    } else {
      result.outcome = completion->ok ? kEjected : kEjectFailed;
      result.message = FromUtf8(completion->message);
      delete completion;
    }
    api->objectUnref(mount);
  }
  api->contextPop(context);
  return true;
}
