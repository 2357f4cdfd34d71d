// CEditor: opening, saving and the file's format, and what the editor
// remembers of a file between two runs of it.

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "console/console.h"
#include "core/error_text.h"
#include "core/replace_file.h"
#include "core/utf8.h"
#include "editor/editor.h"
#include "editor/editor_dialogs.h"
#include "editor/file_status_store.h"
#include "editor/syntax_loader.h"
#include "editor/viewer_shared.h"
#include "encoding/code_page_list.h"
#include "encoding/code_page_text.h"
#include "settings/settings.h"
#include "ui/message_box.h"
#include "ui/question_box.h"

namespace VKEditor {

namespace {

// The undo history a file's record keeps, with what the file was when it
// was stored: the history is taken back only by the same file.
class CEditorMemory : public CFileStatusAttachment {
 public:
  // The undo and redo stacks are moved out of the editor when it stores its record, and moved back
  // on the next open of the same file.
  TUndoStack undo;
  TUndoStack redo;
  // The load time and file size at storing; both must match the file at the next open before the
  // history is taken back.
  int64_t modificationTime = 0;
  int64_t size = -1;
};

// Gives the size in bytes, or -1 when stat fails, for example for a file that does not exist.
int64_t FileSize(const Westring& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// Returns true only for a 'y' answer; any other answer counts as no.
bool Yes(const wchar_t* title, const Westring& question) { return AskQuestion(Westring(title), question) == 'y'; }

void ShowError(const Westring& message, const Westring& detail) {
  MessageBox(Westring(L"Error"), message, detail, kAnswersOk, kMessageError);
}

// Bytes one character takes in a file of kind.
int EncodedBytes(wchar_t c, EncodingKind kind) {
  // UTF-16 takes a surrogate pair above U+FFFF, and a kept byte is a single byte in UTF-8. Code
  // pages and every other kind count one byte per character.
  const uint32_t u = uint32_t(c);
  switch (kind) {
    case EncodingKind::UTF32LE:
    case EncodingKind::UTF32BE:
      return 4;
    case EncodingKind::UTF16LE:
    case EncodingKind::UTF16BE:
      return u > 0xFFFF ? 4 : 2;
    case EncodingKind::UTF8:
      if (IsKeptByte(c) || u < 0x80) return 1;
      return u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
    default:
      return 1;
  }
}

}  // namespace

// Opens a file into the buffer. A file that is missing is offered for creation as an empty new
// buffer, and any other stat error is shown and fails. A loaded file is positioned at the start
// offset, if one is given, and gets back what its record remembers.
bool CEditor::Open(const Westring& fileName, int64_t startOffset, int markLength) {
  fileName_ = fileName;
  TFileFormat preset;
  preset.kind = EncodingKind::Detect;
  preset.codePage = g_translationCodePage;
  const HISTREC* record = FileStatuses().Find(fileName_);
  // The remembered encoding is used only when the record has one and there is a position to
  // restore, either a start offset or a viewer top. Otherwise detection runs with the translation
  // code page as its preset.
  if (record && record->kind != EncodingKind::Detect && (startOffset >= 0 || record->viewerTop >= 0)) {
    preset.kind = record->kind;
    preset.codePage = record->codePage;
  }
  struct stat st;
  if (stat(ToUtf8(fileName_).c_str(), &st) != 0) {
    const int error = errno;
    // Only a missing file leads to the create question.
    if (error != ENOENT) {
      ErrorBox(error, fileName_);
      return false;
    }
    if (!Yes(L"Edit", Westring(L"File does not exist, Create?"))) return false;
    newFile_ = true;
    format_ = TFileFormat();
    if (preset.kind != EncodingKind::Detect) format_.kind = preset.kind;
    format_.codePage = preset.codePage;
    lines_.Reset();
    lines_.FinishLoading();
  } else {
    int invalidLines = 0;
    if (!Load(preset, invalidLines)) return false;
    if (startOffset >= 0) {
      PositionAtOffset(startOffset, markLength);
    }
    // The remembered view is used only when no start offset placed the cursor; bookmarks and
    // history are restored in both cases.
    RestoreRecord(startOffset < 0);
    if (invalidLines > 0) {
      // The text is drawn first, so the warning appears over the loaded file.
      Draw();
      ReportInvalidEncoding(invalidLines);
    }
  }
  highlight_ = LoadSyntaxForFile(syntax_, fileName_);
  // The syntax checkpoints start over with one empty state, because the text and the rules have
  // changed.
  checkpoints_.assign(1, CContextStack());
  return true;
}

bool CEditor::Load(const TFileFormat& preset, int& invalidLines) {
  std::unique_ptr<CProgressWin> window;
  // The window is created on the first report only, so a quick load shows none. A true return
  // tells the loader to stop because a key was pressed.
  const auto progress = [&](int64_t done, int64_t total) {
    if (!window) window.reset(new CProgressWin(Westring(L"Reading File")));
    window->SetText(FromUtf8(Estring::Printf("%lld of %lld bytes", static_cast<long long>(done),
                                             static_cast<long long>(total))));
    return KeyWasPressed();
  };
  TFileFormat format = preset;
  const TLoadResult result = LoadTextFile(fileName_, format, lines_, progress);
  // The progress window is closed before any error box can appear.
  window.reset();
  switch (result.status) {
    case LoadStatus::kOpenFailed:
    case LoadStatus::kReadFailed:
      ErrorBox(result.error, fileName_);
      return false;
    // A load stopped by a key is not reported.
    case LoadStatus::kCancelled:
      return false;
    case LoadStatus::kOutOfMemory:
      ReportOutOfMemory();
      return false;
    case LoadStatus::kTooLarge:
      // Shifting by 20 turns bytes into MB: 3145728 bytes become 3.
      ReportOutOfMemory(FromUtf8(Estring::Printf("The file needs about %lld MB, and %lld MB are free",
                                                 static_cast<long long>(result.needed >> 20),
                                                 static_cast<long long>(result.available >> 20))));
      return false;
    default:
      break;
  }
  // The format, load time and newFile_ change only after a successful load.
  format_ = format;
  // SaveTo compares this time with the file's later ones to notice changes made by others.
  loadTime_ = FileModificationTime(fileName_);
  newFile_ = false;
  invalidLines = result.invalidLines;
  return true;
}

void CEditor::ReportInvalidEncoding(int lines) {
  MessageBox(Westring(L"Warning"),
             FromUtf8(Estring::Printf(
                 "Warning: Invalid encoding found on %d lines. Saving this file will cause corruption", lines)),
             kAnswersOk, kMessageError);
}

// Walks the lines, adding each character's encoded bytes to a count that starts after the byte
// order mark, until the byte offset is reached. In UTF-8 with no mark, for the line "héllo",
// offset 3 passes h (1 byte) and é (2 bytes) and puts the cursor on character 2.
void CEditor::PositionAtOffset(int64_t offset, int markLength) {
  const TByteOrderMark bom = ByteOrderMark(format_.kind);
  int64_t position = format_.hasBom ? bom.length : 0;
  const int unit = UnitSize(format_.kind);
  // This is the byte length of the file's own line end: CRLF is two units, so it takes 4 bytes in
  // UTF-16.
  const int styleBytes = (format_.lineEnd == kLineEndCrLf ? 2 : 1) * unit;
  const int count = lines_.Count();
  for (int line = 0; line < count; ++line) {
    const wchar_t* text = lines_.Text(line);
    const int length = lines_.Length(line);
    // The offset is in bytes: the character is found by the bytes each
    // character before it takes, whatever the encoding.
    int ch = 0;
    while (ch < length && position + EncodedBytes(text[ch], format_.kind) <= offset) {
      position += EncodedBytes(text[ch], format_.kind);
      ++ch;
    }
    // The offset lies on this line when a character was left unconsumed, or when this is the last
    // line.
    const bool inside = ch < length || line == count - 1;
    wchar_t chars[3];
    const LineBreak brk = lines_.Break(line);
    // A kBreakOfStyle break counts the file's line-end bytes; any other break counts its own
    // characters times the unit size.
    const int breakBytes = brk == kBreakOfStyle ? styleBytes : BreakCharacters(brk, chars) * unit;
    // An offset that falls inside the line break puts the cursor at the end of the line.
    if (inside || position + breakBytes > offset) {
      const TTextPos at{line, ch};
      MoveCursor(at);
      // Five lines of context are kept above the found line.
      topLine_ = std::max(0, line - 5);
      EnsureVisible();
      // At most markLength characters are marked, cut at the end of the line.
      if (markLength > 0) MarkBlock(at, TTextPos{line, std::min(length, ch + markLength)}, true);
      return;
    }
    position += breakBytes;
  }
}

void CEditor::RestoreRecord(bool useView) {
  HISTREC* record = FileStatuses().Find(fileName_);
  if (!record) return;
  if (useView && record->editorTopLine >= 0) {
    // Clamped to the last line, so a file that has become shorter still gets a valid view.
    topLine_ = std::min(record->editorTopLine, lines_.Count() - 1);
    const int line = std::min(lines_.Count() - 1, topLine_ + std::max(0, record->editorCursorRow));
    // The column was stored in screen columns, so CharAtColumn turns it back into a character
    // index.
    cursor_ = TTextPos{line, CharAtColumn(line, std::max(0, record->editorCursorColumn))};
    wantedColumn_ = std::max(0, record->editorCursorColumn);
    leftColumn_ = std::max(0, record->editorLeftColumn);
    EnsureVisible();
  }
  for (int i = 0; i < 10; ++i) {
    bookmarks_[i] = TTextPos{record->bookmarks[2 * i], record->bookmarks[2 * i + 1]};
    // A bookmark past the end of the text is cleared to -1, -1.
    if (bookmarks_[i].line >= lines_.Count()) bookmarks_[i] = TTextPos{-1, -1};
  }
  // The history fits only the text it was made on: a file changed since by
  // someone else starts without one.
  auto* memory = dynamic_cast<CEditorMemory*>(record->editorState.get());
  if (memory && memory->modificationTime == loadTime_ && memory->size == FileSize(fileName_)) {
    undo_.TakeFrom(memory->undo);
    redo_.TakeFrom(memory->redo);
    // savedId_ is set to the restored top of the undo stack, so the restored state counts as
    // unmodified.
    savedId_ = undo_.TopId();
  }
  // The attachment is dropped whether or not it was used, so a history is taken back at most once.
  record->editorState.reset();
}

// Stores the cursor row relative to the top line and the column in screen columns, as
// RestoreRecord reads them back.
void CEditor::StoreRecord() {
  HISTREC& record = FileStatuses().Obtain(fileName_);
  record.editorTopLine = topLine_;
  record.editorCursorRow = cursor_.line - topLine_;
  record.editorCursorColumn = CursorColumn();
  record.editorLeftColumn = leftColumn_;
  for (int i = 0; i < 10; ++i) {
    record.bookmarks[2 * i] = bookmarks_[i].line;
    record.bookmarks[2 * i + 1] = bookmarks_[i].ch;
  }
  record.kind = format_.kind;
  record.codePage = format_.codePage;
  std::unique_ptr<CEditorMemory> memory(new CEditorMemory);
  // The history moves into the record together with the load time and size it belongs to.
  memory->undo.TakeFrom(undo_);
  memory->redo.TakeFrom(redo_);
  memory->modificationTime = loadTime_;
  memory->size = FileSize(fileName_);
  record.editorState = std::move(memory);
}

void CEditor::Close() {
  // Only an unmodified, existing file is remembered, because the stored history must fit the file
  // as it is on the disk.
  if (!IsModified() && !newFile_) StoreRecord();
  undo_.Clear();
  redo_.Clear();
  lines_.Reset();
  lines_.FinishLoading();
  syntax_.Clear();
  highlight_ = false;
  checkpoints_.assign(1, CContextStack());
}

// ------------------------------------------------------------------ saving

bool CEditor::Save() { return SaveTo(fileName_, format_); }

// Works on the link's target. A target that is missing needs nothing. A file that has a write bit
// and that the user can write passes. Otherwise the user is asked, and the owner write bit is
// added while the other mode bits are kept.
bool CEditor::ClearReadOnly(const Westring& name) {
  const Estring target = ToUtf8(ResolveLinkTarget(name));
  struct stat st;
  if (stat(target.c_str(), &st) != 0) return true;
  if ((st.st_mode & 0222) != 0 && access(target.c_str(), W_OK) == 0) return true;
  if (!Yes(L"Save", Westring(L"File is Read Only, override?"))) return false;
  if (chmod(target.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
    ShowError(Westring(L"Error clearing Read Only flag:") + L" " + FromUtf8(ErrorText(errno)), name);
    return false;
  }
  return true;
}

bool CEditor::SaveTo(const Westring& name, const TFileFormat& format) {
  if (!ClearReadOnly(name)) return false;
  const bool sameFile = name.EqualsExact(fileName_);
  // Checked only for the file that was loaded. New files, and SaveAs to another name (which sets
  // newFile_), skip the check.
  if (sameFile && !newFile_ && loadTime_ != 0) {
    // Any other time than the one read (a restored backup is older) means
    // someone else wrote the file since.
    const int64_t now = FileModificationTime(name);
    if (now != 0 && now != loadTime_ &&
        !Yes(L"Save", Westring(L"File has been modified since it was loaded. Overwrite anyway?")))
      return false;
  }
  // The whole text is put together in memory first: nothing on the disk is
  // touched before it is complete, and where the file must be rewritten in
  // place (other hard links, a directory that takes no new file) a failure
  // can come only from the disk itself.
  std::string bytes;
  int unconverted = 0;
  {
    std::unique_ptr<CProgressWin> window;
    // As with loading, the window appears only on the first report; this progress cannot stop the
    // save.
    const auto progress = [&](int done, int total) {
      if (!window) window.reset(new CProgressWin(Westring(L"Saving File")));
      window->SetText(FromUtf8(Estring::Printf("%d of %d lines", done, total)));
    };
    // A false result is reported as out of memory, and nothing has been written.
    if (!EncodeTextFile(format, lines_, bytes, unconverted, progress)) {
      window.reset();
      ReportOutOfMemory();
      return false;
    }
  }
  // The file would lose characters the buffer still has: the user decides
  // before anything is written.
  if (unconverted > 0 &&
      !Yes(L"Save", FromUtf8(Estring::Printf("%d characters cannot be written in ", unconverted)) +
                        EncodingName(format.kind, format.codePage) + L" and would be saved as \"?\". Save anyway?"))
    return false;
  // A damaged outcome means the old file was being overwritten in place when the error came.
  const ReplaceFileOutcome outcome = ReplaceFileWithBytes(name, bytes.data(), bytes.size());
  if (outcome.error != 0) {
    Westring message = Westring(L"Error writing text file: ") + FromUtf8(ErrorText(outcome.error));
    if (outcome.damaged) {
      message.Append(L"\nThe file was being rewritten in place and may be incomplete.");
      message.Append(L"\nThe text is still here: save it under another name with F3.");
    }
    // What is on the disk now came from here: the next save need not ask
    // whether someone else changed it.
    if (outcome.damaged && sameFile) loadTime_ = FileModificationTime(name);
    ShowError(message, name);
    return false;
  }
  // After success the new time becomes the baseline, the undo top counts as saved, and any pending
  // format change is done.
  loadTime_ = outcome.modificationTime;
  savedId_ = undo_.TopId();
  formatChanged_ = false;
  newFile_ = false;
  return true;
}

bool CEditor::SaveAs() {
  Westring name = fileName_;
  EncodingKind kind = format_.kind;
  int codePage = format_.codePage;
  bool hasBom = format_.hasBom;
  {
    CSaveAsDlg dialog(name, kind, codePage, hasBom);
    if (dialog.Execute() != 13) return false;
  }
  // The name is never empty here, because Execute returns 27 for a blank one.
  if (name[0] != L'/') {
    // A bare name goes beside the file being edited.
    Westring directory = fileName_.DirectoryPart();
    directory.AddTrailingSlash();
    name = directory + name;
  }
  const bool other = !name.EqualsExact(fileName_);
  // The question comes only for another file that exists; a FileSize of -1 means there is none.
  if (other && FileSize(name) >= 0 && !Yes(L"Save As", Westring(L"File already exists. Overwrite?"))) return false;
  TFileFormat format = format_;
  format.kind = kind;
  format.codePage = codePage;
  format.hasBom = hasBom;
  const bool wasNew = newFile_;
  if (other) newFile_ = true;  // no load time to compare with
  // On failure newFile_ is put back, so the checks for the current file are unchanged.
  if (!SaveTo(name, format)) {
    newFile_ = wasNew;
    return false;
  }
  fileName_ = name;
  format_ = format;
  if (other) {
    // A new name may need other syntax rules, so they are loaded again and the checkpoints reset.
    highlight_ = LoadSyntaxForFile(syntax_, fileName_);
    checkpoints_.assign(1, CContextStack());
  }
  return true;
}

// Asks again after each failed save. Discard ends the editor. Edit or Esc returns with ended_ left
// unset, and the editor goes on.
void CEditor::Quit() {
  if (!IsModified()) {
    ended_ = true;
    return;
  }
  for (;;) {
    switch (AskUnsavedChanges(fileName_)) {
      case kUnsavedSave:
        if (Save()) {
          ended_ = true;
          return;
        }
        break;  // the question comes back
      case kUnsavedDiscard:
        ended_ = true;
        return;
      default:
        return;
    }
  }
}

// ------------------------------------------------------------------ format

bool CEditor::Reload(const TFileFormat& wanted) {
  // Loads the file again in the wanted format while keeping the cursor position. Undo, redo and
  // the block are dropped, since they refer to the old reading of the text.
  TFileFormat preset = wanted;
  int invalidLines = 0;
  const TTextPos cursor = cursor_;
  if (!Load(preset, invalidLines)) return false;
  // A byte order mark asked for that the file does not have yet is a
  // change to be saved.
  if (wanted.hasBom != format_.hasBom && ByteOrderMark(format_.kind).length > 0) {
    format_.hasBom = wanted.hasBom;
    formatChanged_ = true;
  } else {
    // No mark change is pending, so the buffer matches the file as loaded.
    formatChanged_ = false;
  }
  undo_.Clear();
  redo_.Clear();
  savedId_ = 0;
  ClearBlock();
  checkpoints_.assign(1, CContextStack());
  MoveCursor(cursor);
  if (invalidLines > 0) {
    Draw();
    ReportInvalidEncoding(invalidLines);
  }
  return true;
}

void CEditor::SelectEncoding() {
  EncodingKind kind = format_.kind;
  int codePage = format_.codePage;
  bool hasBom = format_.hasBom;
  {
    CFormatSelectDlg dialog(Westring(L"Select File Encoding"), kind, codePage, hasBom);
    if (dialog.Execute() != 13) return;
  }
  // With the same kind, a code page change recodes the text in memory without reloading. For other
  // kinds only the byte order mark can differ, and it is kept as a change still to be saved.
  if (kind == format_.kind) {
    if (kind == EncodingKind::CodePage) {
      // Pages are compared as resolved, so two numbers for the same page change nothing.
      if (ResolveCodePage(codePage) != ResolveCodePage(format_.codePage)) Recode(format_.codePage, codePage);
    } else if (hasBom != format_.hasBom) {
      format_.hasBom = hasBom;
      formatChanged_ = true;
    }
    return;
  }
  TFileFormat wanted = format_;
  wanted.kind = kind;
  wanted.codePage = codePage;
  wanted.hasBom = hasBom;
  // A new file has no bytes to read again, so only the format changes.
  if (newFile_) {
    format_ = wanted;
    return;
  }
  // Reloading throws away edits, so a modified buffer asks first.
  if (IsModified() && !Yes(L" Code Page Change ", Westring(L"File must be re-loaded, discard changes?"))) return;
  Reload(wanted);
}

// Converts each line from one code page's reading to the other's, then the text held in undo and
// redo, so an undo brings back text read the same way.
void CEditor::Recode(int fromCodePage, int toCodePage) {
  const CCodePageRecoder recoder(fromCodePage, toCodePage);
  for (int line = 0; line < lines_.Count(); ++line) {
    Westring text(lines_.Text(line), lines_.Length(line));
    // Only lines the recoder changed are swapped in; a failure stops partway with format_.codePage
    // unchanged.
    if (recoder.Recode(text) && !lines_.SwapLine(line, text)) {
      ReportOutOfMemory();
      return;
    }
  }
  // The history holds text read the old way; it is read the new way too.
  for (TUndoStack* stack : {&undo_, &redo_}) {
    for (int i = 0; i < stack->Count(); ++i) {
      UndoItem* item = stack->At(i);
      recoder.Recode(item->text.text);
      for (auto& line : item->lines) recoder.Recode(line.second);
    }
  }
  format_.codePage = toCodePage;
  checkpoints_.assign(1, CContextStack());
}

void CEditor::EditCodePageList() {
  Estring list = g_settings.translateCP;
  if (!AskCodePageList(list)) return;
  g_settings.translateCP = list;
  // The list index restarts, so the next page comes from the start of the new list.
  g_translationIndex = 0;
  // A file in another kind is first reloaded, or simply retyped when new, as a code page file
  // without a mark.
  if (format_.kind != EncodingKind::CodePage) {
    TFileFormat wanted = format_;
    wanted.kind = EncodingKind::CodePage;
    wanted.hasBom = false;
    if (newFile_) {
      format_ = wanted;
    } else {
      if (IsModified() && !Yes(L" Code Page Change ", Westring(L"File must be re-loaded, discard changes?"))) return;
      if (!Reload(wanted)) return;
    }
  }
  NextCodePage();
}

// Steps to the next page of the translation list and recodes the text to it. When that page
// resolves to the one in use, the page after it is taken, so a press is not spent on the current
// page. An invalid entry in the list is reported.
void CEditor::NextCodePage() {
  if (format_.kind != EncodingKind::CodePage) return;
  bool invalid = false;
  int codePage = NextTranslationCodePage(g_settings.translateCP, g_translationIndex, invalid);
  if (!invalid && ResolveCodePage(codePage) == ResolveCodePage(format_.codePage))
    codePage = NextTranslationCodePage(g_settings.translateCP, g_translationIndex, invalid);
  if (invalid) ShowError(Westring(L"Invalid code page"), Westring());
  g_translationCodePage = codePage;
  if (ResolveCodePage(codePage) != ResolveCodePage(format_.codePage)) Recode(format_.codePage, codePage);
}

}  // namespace VKEditor
