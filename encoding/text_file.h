#pragma once
// TextFile: a CachedFile read as characters in one encoding kind (forward,
// backward and by lines) and written as lines in the same kind, with its
// byte order mark.
//
// Positions are byte offsets. Reading never fails: a read error reads as
// the end of the file, and malformed sequences decode to characters of
// their own (counted in InvalidSequences) so that every byte of the file is
// seen and forward and backward reading agree:
//   UTF-8:  a byte that starts no complete sequence (a stray continuation
//           byte, 0xF8..0xFF, a lead byte whose continuation bytes are
//           missing, also at the end of the file) is one character,
//           U+DC00 + the byte: the escape that Utf8Encode writes back as
//           that byte, and that the console shows as the Latin-1 character.
//   UTF-16: a lone surrogate is returned as it is; a last odd byte is
//           U+FFFD.
//   UTF-32: a value above U+10FFFF and an incomplete last unit are U+FFFD.

#include <cstdint>
#include <memory>
#include <string>

#include "encoding/cached_file.h"
#include "encoding/encoding_kind.h"

enum LineEndStyle : int {
  kLineEndCrLf = 0,
  kLineEndLf = 1,
  kLineEndUnknown = 2,
};

class TextFile : public CachedFile {
 public:
  static constexpr int kInitialLineCapacity = 65536;

  TextFile();
  ~TextFile() override;

  // CachedFile::Open, then position 0, line ends unknown, no invalid
  // sequences, no byte order mark, and (unless the open failed or the file
  // is open for writing only) encoding detection: a byte order mark sets
  // the kind; without one a kind other than Detect set before Open stays,
  // and Detect is replaced by what the bytes suggest. To force a kind on a
  // file with a byte order mark, call SetKind after Open.
  int Open(const Westring& name, int mode = StdFile::kRead) override;
  // Detection again from the first bytes, with the current kind as preset.
  void DetectEncoding();

  EncodingKind Kind() const noexcept { return kind_; }
  // Reading goes on from the current position in the new kind; the byte
  // order mark and DataStart stay as they were found.
  void SetKind(EncodingKind kind) noexcept { kind_ = kind; }
  // 0 is the default code page.
  int CodePage() const noexcept { return codePage_; }
  void SetCodePage(int codePage) noexcept { codePage_ = codePage; }
  // The file began with the kind's byte order mark; also whether
  // StartWriting writes one.
  bool HasBom() const noexcept { return hasBom_; }
  void SetHasBom(bool on) noexcept { hasBom_ = on; }
  // The offset after the byte order mark (0 when there is none).
  int64_t DataStart() const noexcept { return dataStart_; }
  // Off: a NUL character reads as a blank and does not end a line.
  bool KeepNul() const noexcept { return keepNul_; }
  void SetKeepNul(bool on) noexcept { keepNul_ = on; }
  // A LineEndStyle: learned from the first line break that holds a line
  // feed; LF when the file ends before one.
  int LineEnd() const noexcept { return lineEnd_; }
  void SetLineEnd(int style) noexcept { lineEnd_ = style; }
  // Whether the last line ReadLine returned ended with a line break (false
  // after Open); reaching the end leaves it as it was.
  bool LastLineHadBreak() const noexcept { return lastLineHadBreak_; }
  int InvalidSequences() const noexcept { return invalidSequences_; }
  // "UTF-8", "CP1252", ...
  Westring EncodingName() const;

  // The character at the position, which moves past it; -1 at the end. A
  // CodePage or Detect file gives the byte (0..255) untranslated.
  int NextChar();
  // Moves the position back over one character and returns it; -1 at the
  // start of the file.
  int PrevChar();

  // The characters up to the next line break (CR, LF, a pair of them in
  // either order, and with KeepNul a NUL byte among them), translated from
  // the code page for CodePage files, NUL-terminated; the break is passed
  // over. limit > 0 cuts the line after that many characters; the next read
  // starts with the first character that did not fit. A position inside
  // the byte order mark reads from DataStart. At the end of the file the
  // result is null. The text stays valid until the next ReadLine.
  const wchar_t* ReadLine(int limit, int& count);

  // The 256 characters the bytes of the code page stand for ("." for 0),
  // as ReadLine and the hex dump show them.
  const Westring& TranslationTable();

  // Writing replaces the file from its start: StartWriting writes the byte
  // order mark (when HasBom and the kind has one), WriteLine one line
  // (with the LineEnd break when addBreak: LF for kLineEndLf, else CR LF),
  // FinishWriting cuts the file after the last line and empties the cache.
  // Each returns 0 or the first write error.
  int StartWriting();
  int WriteLine(const wchar_t* text, int count, bool addBreak);
  int WriteLine(const Westring& text, bool addBreak) { return WriteLine(text.c_str(), text.Length(), addBreak); }
  int FinishWriting();
  // The bytes WriteLine writes for a line, appended to out instead: for a
  // writer that puts the whole text together before it touches a file
  // (no file need be open). Unconvertible characters count as they do for
  // WriteLine.
  void EncodeLine(const wchar_t* text, int count, bool addBreak, std::string& out);
  // Characters the code page could not represent since StartWriting; each
  // was written as '?'.
  int UnconvertedChars() const noexcept { return unconvertedChars_; }

 private:
  template <class Bytes>
  int Decode(Bytes& at, int64_t& position);
  int DecodeFromFile(int64_t& position);
  // The bytes PrevChar steps back from position in a kind of unit bytes.
  int EndFragment(int64_t position, int unit);
  void Encode(const wchar_t* text, int count, std::string& encoded);
  void GrowLine();

  EncodingKind kind_ = EncodingKind::Detect;
  int codePage_ = 0;
  bool hasBom_ = false;
  int64_t dataStart_ = 0;
  bool keepNul_ = true;
  int lineEnd_ = kLineEndUnknown;
  bool lastLineHadBreak_ = false;
  int invalidSequences_ = 0;
  int unconvertedChars_ = 0;

  std::unique_ptr<wchar_t[]> line_;  // allocated by the first ReadLine
  int lineCapacity_ = 0;

  Westring table_;
  int tableCodePage_ = -1;  // the code page table_ was built for; -1 for none

  std::string encoded_;  // WriteLine's bytes, kept to save reallocation
};
