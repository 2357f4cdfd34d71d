#pragma once
// Moving the bytes of one file (internal to fileops/).

#include <functional>

#include "core/westring.h"

class CopyProgress;

namespace fileops {

// Copies from in (at its offset) to out until the end of in. regularFiles:
// both are regular files, so the kernel may copy without a trip through
// user memory (copy_file_range); otherwise, or where the kernel cannot,
// read and write through a buffer of up to 1 MiB. Blocks are sized to take
// about 50 ms each, so that Esc, the break key and the progress window act
// several times a second. Three I/O errors in a row ask the user (Retry,
// Skip: kResultFailedReported, Cancel: -1); shownSource gives the path the
// question shows (built only then). Returns 0, -1 (cancelled),
// kResultFailedReported or an errno value.
int CopyFileData(int in, int out, bool regularFiles, const std::function<Westring()>& shownSource,
                 CopyProgress* progress);

}  // namespace fileops
