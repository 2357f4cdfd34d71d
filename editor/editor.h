#pragma once
// CEditor: one text file edited in the whole console: the status line on
// the top row, the text between, the function-key bar on the bottom row.
// The whole file is held in memory; it is written back in its own format
// (encoding, byte order mark, line ends) through a temporary file that
// replaces it only when it was written completely.

#include <cstdint>
#include <vector>

#include "console/input.h"
#include "core/westring.h"
#include "editor/line_buffer.h"
#include "editor/syntax.h"
#include "editor/text_file_io.h"
#include "editor/text_search.h"
#include "editor/undo.h"
#include "ui/function_key_bar.h"

namespace VKEditor {

class CEditor {
 public:
  // Block flag bits (TBlockState::flags).
  static constexpr int kBlockCursorAtStart = 1;  // the start is the end that moves with the cursor

  CEditor();
  ~CEditor();
  CEditor(const CEditor&) = delete;
  CEditor& operator=(const CEditor&) = delete;

  // Loads fileName (an absolute name). A missing file is created empty
  // after "File does not exist, Create?". startOffset >= 0 puts the cursor
  // on the character at that byte offset with markLength characters
  // marked; otherwise the view the file was left with comes back. False
  // when the editor is not to be entered (the file could not be read, the
  // question was answered no, the reading was cancelled).
  bool Open(const Westring& fileName, int64_t startOffset = -1, int markLength = 0);
  // The modal loop. True once editing has ended; with timeoutMs >= 0 also
  // false when no event came for that long (editing goes on: tests look at
  // the screen then).
  bool Run(int timeoutMs = -1);
  // The end: the view, bookmarks and undo history go to the file's record
  // when the text is unmodified; the lines are freed.
  void Close();

  // One key as the loop handles it.
  void HandleKey(KeyCode key, const MouseEvent& mouse);
  // F2: false when nothing was saved.
  bool Save();
  // Draws everything that may have changed.
  void Draw();

  // What the editor holds, for tests and the benchmark.
  const CLineBuffer& Lines() const noexcept { return lines_; }
  const Westring& FileName() const noexcept { return fileName_; }
  const TFileFormat& Format() const noexcept { return format_; }
  TTextPos Cursor() const noexcept { return cursor_; }
  int TopLine() const noexcept { return topLine_; }
  int CursorColumn() const { return ColumnOf(cursor_.line, cursor_.ch); }
  bool IsModified() const noexcept;
  bool HasBlock() const noexcept { return blockMarked_; }
  TTextPos BlockStart() const noexcept { return blockStart_; }
  TTextPos BlockEnd() const noexcept { return blockEnd_; }
  int UndoCount() const noexcept { return undo_.Count(); }
  int RedoCount() const noexcept { return redo_.Count(); }
  bool IsNewFile() const noexcept { return newFile_; }
  bool IsHighlighting() const noexcept { return highlight_; }
  bool HasEnded() const noexcept { return ended_; }
  TTextPos Bookmark(int index) const noexcept { return bookmarks_[index % 10]; }

 private:
  // ---- view
  int TextHeight() const;
  int TextWidth() const;
  int ColumnOf(int line, int ch) const;
  int CharAtColumn(int line, int column) const;
  // Cursor to p; the wanted column follows unless keepColumn.
  void MoveCursor(TTextPos p, bool keepColumn = false);
  void EnsureVisible();
  // Puts line at the sixth row of the text area when it is off the screen.
  void ShowLine(int line);

  // ---- drawing
  void DrawStatus();
  void DrawText();
  void DrawKeyBar();
  void LayOutLine(int line, const wchar_t* text, int length, const Attribute* colours, Attribute plain,
                  CellString& out);
  bool InBlock(int line, int ch) const noexcept;

  // ---- syntax states
  void InvalidateSyntax(int fromLine);
  void SyntaxStateAt(int line, CContextStack& state);

  // ---- blocks
  TBlockState GetBlockState() const noexcept;
  void SetBlockState(const TBlockState& state) noexcept;
  void ClearBlock() noexcept { blockMarked_ = false; }
  void MarkBlock(TTextPos start, TTextPos end, bool cursorAtStart);
  // Extends (or starts) the block as the cursor moved from old to now.
  void ExtendBlock(TTextPos old, TTextPos now);
  bool WordAt(TTextPos p, TTextPos& start, TTextPos& end) const;

  // ---- changes: the one way the text changes
  bool ReplaceText(TTextPos from, TTextPos to, const TTextBlock& with, bool toEnd = true,
                   const TTextPos* cursorAfter = nullptr);
  bool Fits(TTextPos from, TTextPos to, const TTextBlock& with);
  void AfterChange(int fromLine, int linesBefore);
  void InsertTyped(const Westring& text);
  void NewLine();
  void DeleteForward();
  void DeleteBackward();
  void DeleteWordForward();
  void DeleteWordBackward();
  void DeleteLine();
  void DuplicateLine();
  void Indent(int direction);
  void ChangeCase(bool upper);
  void CutBlock();
  void CopyBlock();
  void Paste();
  void CopyWord();
  void Undo(bool redo);

  // ---- moves
  TTextPos WordRight(TTextPos p) const;
  TTextPos WordLeft(TTextPos p) const;
  bool MoveKey(KeyCode key);
  void PageUp();
  void PageDown();
  void CtrlEnd();
  void MatchBracket();
  void GoToLine();
  void GoToBookmark(int index);

  // ---- search
  void SearchDialog(bool replace);
  // Runs a search from the cursor with query; false when nothing was found
  // (after telling so unless quiet).
  bool Find(const TSearchQuery& query, bool quiet = false);
  void RepeatSearch(bool invertReverse);
  void SearchWord(bool reverse);
  void ReplaceLoop(const TSearchQuery& query, const Westring& replacement);
  int ReplaceAllFrom(TTextPos match, const TSearchQuery& query, const Westring& replacement);
  TTextPos SearchStart(const TSearchQuery& query) const;

  // ---- files
  bool Load(const TFileFormat& preset, int& invalidLines);
  bool SaveAs();
  bool SaveTo(const Westring& name, const TFileFormat& format);
  bool ClearReadOnly(const Westring& name);
  void Quit();
  void SelectEncoding();
  void EditCodePageList();
  void NextCodePage();
  void Recode(int fromCodePage, int toCodePage);
  bool Reload(const TFileFormat& format);
  void PositionAtOffset(int64_t offset, int markLength);
  void RestoreRecord(bool useView);
  void StoreRecord();
  void ReportInvalidEncoding(int lines);

  // ---- mouse
  void HandleMouse(const MouseEvent& mouse);
  TTextPos PositionAt(int column, int row) const;

  Westring fileName_;
  TFileFormat format_;
  CLineBuffer lines_;
  bool newFile_ = false;
  int64_t loadTime_ = 0;  // the file's modification time at load or save, ns; 0 for a new file
  bool ended_ = false;

  int topLine_ = 0;
  int leftColumn_ = 0;
  TTextPos cursor_;
  int wantedColumn_ = 0;  // the column Up and Down aim for

  TTextPos blockStart_;
  TTextPos blockEnd_;
  bool blockMarked_ = false;
  bool cursorAtStart_ = false;
  TTextPos bookmarks_[10];

  TUndoStack undo_;
  TUndoStack redo_;
  uint64_t savedId_ = 0;        // the top undo id at load or save
  bool formatChanged_ = false;  // line ends or byte order mark changed since then

  bool literalNext_ = false;
  bool highlight_ = false;
  CSyntaxContext syntax_;
  std::vector<CContextStack> checkpoints_;  // the state at lines 0, K, 2K, ...
  std::vector<Attribute> colours_;          // scratch for one line

  Westring replacement_;  // the last replace-with text
  bool dragging_ = false;
  TTextPos dragAnchor_;
  CFunctionKeyBar keyBar_;
};

}  // namespace VKEditor
