// Copies one file or tree the way the F5 command does (OverwriteMode
// Always, the progress window and its thread on a headless console), for
// fileops_bench.sh to time against cp -a.
//
//   fileops_bench_copy SOURCE DESTINATION

#include <cstdio>
#include <memory>

#include "console/console.h"
#include "console/headless_device.h"
#include "fileops/copy.h"
#include "fileops/copy_progress.h"
#include "fileops/descriptions.h"
#include "fileops/path_util.h"
#include "fileops/prompts.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE DESTINATION\n", argv[0]);
    return 2;
  }
  CConsole console(std::make_unique<HeadlessDevice>());
  g_console = &console;
  g_settings.SetDefaults();
  // Nobody answers: any question is a failure of the run.
  g_fileOpsPrompts.ask = [](const Westring& message, const Westring& detail, const TButtonDef*, bool) {
    std::fprintf(stderr, "question: %s %s\n", fileops::ToBytes(message).c_str(), fileops::ToBytes(detail).c_str());
    return kAnswerCancel;
  };
  ResetCopyCommand();
  g_copyCommand.overwriteMode = kOverwriteAlways;

  const Westring source(argv[1]), destination(argv[2]);
  DescriptionContext descriptions(source.DirectoryPart());
  CopyProgress progress;
  progress.Begin(0);
  const int result = CopyOneFile(source, destination, 1, 1, &progress, &descriptions, 0);
  progress.Close();
  g_console = nullptr;
  if (result != 0) std::fprintf(stderr, "copy failed: %d\n", result);
  return result == 0 ? 0 : 1;
}
