/*
 * Turns an error code into a message, a path choice and a button set, then asks it through the
 * file operations' prompts and passes the answer back.
 */
#include "fileops/file_error.h"

#include <cerrno>

#include "core/error_text.h"
#include "fileops/prompts.h"
#include "ui/message_box.h"

FileErrorText DescribeFileError(int code) {
  switch (code) {
    case ENOTDIR:
      return {Westring(L"Path not found"), true, false};
    case ENOENT:
      return {Westring(L"File not found"), false, false};
    case ENAMETOOLONG:
      return {Westring(L"Name too long"), true, false};
    case EIO:
      return {Westring(L"Error reading disk"), false, true};
    case EACCES:
      return {Westring(L"Access Denied"), false, true};
    case EROFS:
      return {Westring(L"Disk write protected, cannot write"), false, true};
    case ENOSPC:
      return {Westring(L"No room for"), false, true};
    case kErrorDriveNotReady:
      return {Westring(L"Drive not ready"), false, true};
    default:
      // Any other code takes the general error text and offers Retry.
      return {Westring(ErrorText(code)), false, true};
  }
}

bool ReportFileError(int& code, const Westring& firstPath, const Westring& secondPath) {
  const FileErrorText text = DescribeFileError(code);
  // ENOTDIR and ENAMETOOLONG name the second path, when one is given.
  const Westring& path = text.useSecondPath && !secondPath.IsEmpty() ? secondPath : firstPath;
  const int answer = AskFileOps(text.message, path, text.retryable ? kAnswersRetrySkipCancel : kAnswersOkCancel, true);
  if (answer == kAnswerRetry) return true;
  // Skip and OK both fall through with code unchanged.
  if (answer == kAnswerCancel) code = -1;
  return false;
}
