// ReportFileError: the message, the path and the buttons per error, and
// what each answer asks of the caller.

#include "fileops/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/error_text.h"
#include "fileops_test_support.h"

namespace {

class ReportFileErrorTest : public FileOpsTest {};

TEST_F(ReportFileErrorTest, ShowsTheTableEntryForTheCode) {
  const struct {
    int code;
    const wchar_t* second;
    std::wstring message;
    const wchar_t* shownPath;
    const TButtonDef* buttons;
  } cases[] = {
      {ENOTDIR, L"/second", L"Path not found", L"/second", kAnswersOkCancel},
      {ENOTDIR, L"", L"Path not found", L"/first", kAnswersOkCancel},
      {ENOENT, L"/second", L"File not found", L"/first", kAnswersOkCancel},
      {ENAMETOOLONG, L"/second", L"Name too long", L"/second", kAnswersOkCancel},
      {EIO, L"/second", L"Error reading disk", L"/first", kAnswersRetrySkipCancel},
      {EACCES, L"", L"Access Denied", L"/first", kAnswersRetrySkipCancel},
      {EROFS, L"", L"Disk write protected, cannot write", L"/first", kAnswersRetrySkipCancel},
      {ENOSPC, L"/second", L"No room for", L"/first", kAnswersRetrySkipCancel},
      {kErrorDriveNotReady, L"", L"Drive not ready", L"/first", kAnswersRetrySkipCancel},
      {EPERM, L"", Westring(ErrorText(EPERM)).c_str(), L"/first", kAnswersRetrySkipCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    asked_.clear();
    Answer({kAnswerSkip});
    int code = c.code;
    EXPECT_FALSE(ReportFileError(code, L"/first", c.second));
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].message, c.message);
    EXPECT_EQ(asked_[0].detail, c.shownPath);
    EXPECT_EQ(asked_[0].answers, c.buttons);
    EXPECT_TRUE(asked_[0].error);
  }
}

TEST_F(ReportFileErrorTest, OnlyRetryRetriesAndCancelStops) {
  const struct {
    int answer;
    bool retry;
    int codeAfter;
  } cases[] = {
      {kAnswerRetry, true, EACCES},
      {kAnswerSkip, false, EACCES},
      {kAnswerOk, false, EACCES},
      {kAnswerCancel, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Answer({c.answer});
    int code = EACCES;
    EXPECT_EQ(ReportFileError(code, L"/x"), c.retry);
    EXPECT_EQ(code, c.codeAfter);
  }
}

// In a copy: Retry tries the entry again, Skip leaves it failed and goes
// on, Cancel stops the command. An unreadable source stays unreadable, so
// Retry asks again.
TEST_F(ReportFileErrorTest, AnswersDriveTheCopy) {
  chmod(root_.c_str(), 0777);
  Write("secret.txt", "s", 0600);
  Write("open.txt", "o", 0644);
  MakeDir("out", 0777);
  const std::string secret = P("secret.txt"), open = P("open.txt"), out = P("out");
  const int status = RunAsNobody([&] {
    std::deque<int> script = {kAnswerRetry, kAnswerSkip, kAnswerCancel};
    int questions = 0;
    g_fileOpsPrompts.ask = [&](const Westring& message, const Westring&, const TButtonDef*, bool) {
      ++questions;
      if (message != Westring(L"Access Denied")) return kAnswerCancel;
      const int answer = script.front();
      script.pop_front();
      return answer;
    };
    const Westring to(out.c_str());
    const int skipped = CopyOneFile(Westring(secret.c_str()), to + L"/secret.txt", 1, 2, nullptr, nullptr, 0);
    const int copied = CopyOneFile(Westring(open.c_str()), to + L"/open.txt", 2, 2, nullptr, nullptr, 0);
    const int cancelled = CopyOneFile(Westring(secret.c_str()), to + L"/again.txt", 1, 1, nullptr, nullptr, 0);
    return (skipped == EACCES ? 1 : 0) | (copied == 0 ? 2 : 0) | (cancelled == -1 ? 4 : 0) | (questions == 3 ? 8 : 0);
  });
  EXPECT_EQ(status, 15);
  EXPECT_FALSE(Exists("out/secret.txt"));
  EXPECT_EQ(Read("out/open.txt"), "o");
}

}  // namespace
