#pragma once
// The common question for a failed file operation: the error's message,
// the path concerned and Retry, Skip and Cancel (or OK and Cancel for
// errors that a retry cannot mend).

#include "core/westring.h"

// The drive-not-ready code of the table (no errno has this value).
constexpr int kErrorDriveNotReady = 0x40000002;

// Asks about code for firstPath (or secondPath, for the errors that concern
// the destination). Returns true when the user chose Retry. Cancel (and Esc)
// set code to -1; Skip and OK leave it as it is.
bool ReportFileError(int& code, const Westring& firstPath, const Westring& secondPath = Westring());

// What the question shows for code; for tests and other callers.
struct FileErrorText {
  Westring message;
  bool useSecondPath;  // when a second path is given
  bool retryable;      // Retry, Skip, Cancel; otherwise OK, Cancel
};
FileErrorText DescribeFileError(int code);
