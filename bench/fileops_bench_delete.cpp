// Deletes one directory tree the way the F8 command does (the "Deleting
// the file" window on a headless console, description files kept up),
// for fileops_bench.sh to time against rm -rf.
//
//   fileops_bench_delete DIRECTORY

#include <cstdio>
#include <memory>

#include "console/console.h"
#include "console/headless_device.h"
#include "fileops/delete.h"
#include "fileops/path_util.h"
#include "fileops/prompts.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  CConsole console(std::make_unique<HeadlessDevice>());
  g_console = &console;
  g_settings.SetDefaults();
  g_settings.confirmations = kConfirmDeleteTree;
  // Nobody answers: any question is a failure of the run.
  g_fileOpsPrompts.ask = [](const Westring& message, const Westring& detail, const TButtonDef*, bool) {
    std::fprintf(stderr, "question: %s %s\n", fileops::ToBytes(message).c_str(), fileops::ToBytes(detail).c_str());
    return kAnswerCancel;
  };
  ResetDeleteCommand();
  const int result = DeleteDirectory(Westring(argv[1]));
  DeleteFile(Westring(), kDeleteFinish);
  g_console = nullptr;
  if (result != 1) std::fprintf(stderr, "delete failed: %d\n", result);
  return result == 1 ? 0 : 1;
}
