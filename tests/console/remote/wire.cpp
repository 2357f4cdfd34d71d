/*
 * Turns parameter lists and parser callbacks into short text that tests compare against tables.
 * Describe renders each parameter by trying the typed getters in turn. RecordingSink turns each
 * frame or text callback into one entry, and Merged joins neighbouring text entries.
 * DescribeEngineInput runs an engine-side parser over a byte string, collects what it hands over,
 * and adds a "pending" entry for bytes it has not yet parsed.
 */
#include "wire.h"

#include <cstdio>

#include "core/utf8.h"
#include "tests/support/text.h"

namespace {

// Prints two lowercase hex digits, so 0x1f gives "1f".
std::string Hex(unsigned value) {
  char buffer[8];
  snprintf(buffer, sizeof buffer, "%02x", value);
  return buffer;
}

}  // namespace

std::string Describe(const CParameterList& params) {
  std::string out;
  for (int i = 0; i < params.Count(); ++i) {
    if (i > 0) out += ' ';
    int32_t n = 0;
    Estring narrow;
    Westring wide;
    Attribute attr = 0;
    CellString cells;
    // The getters are tried in this order and the first that succeeds names the type; a parameter
    // that none of them accepts adds only its separating blank.
    if (params.GetInteger(i, n)) {
      out += "i:" + std::to_string(n);
    } else if (params.GetString(i, narrow)) {
      out += "s:" + std::string(narrow.c_str(), size_t(narrow.Length()));
    } else if (params.GetUnicodeString(i, wide)) {
      out += "u:" + Utf8(wide);
    } else if (params.GetAttribute(i, attr)) {
      out += "a:" + Hex(attr);
    } else if (params.GetCellString(i, cells)) {
      Westring text;
      std::string attrs;
      for (int k = 0; k < cells.Length(); ++k) {
        text.Append(cells[k].ch);
        attrs += Hex(cells[k].attr);
      }
      out += "c:" + Utf8(text) + "/" + attrs;
    }
  }
  return out;
}

void RecordingSink::OnFrame(TFrame& frame) {
  std::string kind = frame.kind == TFrame::kRequest ? "request " + std::to_string(frame.id)
                     : frame.kind == TFrame::kReply ? std::string("reply")
                                                    : std::string("event");
  entries.push_back(kind + " n=" + std::to_string(frame.declaredCount) + " [" + Describe(frame.params) + "]");
}

void RecordingSink::OnText(const char* bytes, int count) { entries.push_back("text:" + std::string(bytes, size_t(count))); }

std::vector<std::string> RecordingSink::Merged() const {
  std::vector<std::string> merged;
  for (const std::string& e : entries) {
    // rfind at position 0 tests for the "text:" prefix, and substr(5) drops that prefix from the
    // appended part, so "text:ab" followed by "text:c" becomes "text:abc".
    if (e.rfind("text:", 0) == 0 && !merged.empty() && merged.back().rfind("text:", 0) == 0)
      merged.back() += e.substr(5);
    else
      merged.push_back(e);
  }
  return merged;
}

std::vector<std::string> DescribeEngineInput(const std::string& bytes) {
  CFrameParser parser(CFrameParser::Side::kEngine);
  RecordingSink sink;
  parser.Feed(bytes.data(), int(bytes.size()), sink);
  // Bytes still held by the parser after Feed, such as an unfinished frame, are reported as a last
  // entry instead of vanishing from the result.
  if (parser.Pending() > 0) sink.entries.push_back("pending " + std::to_string(parser.Pending()));
  return sink.Merged();
}
