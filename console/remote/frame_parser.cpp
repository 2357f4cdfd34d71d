/*
 * Splits the incoming byte stream into text and frames. Feed copies data into the fixed carry-over
 * buffer and parses it. ParseBuffer reports the text before each marker, hands complete frames to
 * the sink, steps past malformed ones, and moves any undecided tail to the start of the buffer.
 * When the buffer fills without a complete frame, StartSkipping works out how much of that frame's
 * parameter data is still to come, and Skip discards it across later Feed calls before normal
 * parsing resumes. The side decides which markers are recognized and whether frames carry an id.
 */
#include "console/remote/frame_parser.h"

#include <string.h>

#include <algorithm>

namespace {

// A parameter header is a type and a length, each a u16.
constexpr int kParameterHeader = 4;
constexpr uint16_t kHighestType = CParameter::kCellString;

}  // namespace

CFrameParser::CFrameParser(Side side) : side_(side), buffer_(new uint8_t[kCarryOverSize]) {}

CFrameParser::~CFrameParser() { delete[] buffer_; }

bool CFrameParser::IsMarkerStartByte(uint8_t b) const {
  // The engine side also recognizes the event marker; the front end recognizes only the request
  // marker.
  return b == (kRequestMarker & 0xFF) || (side_ == Side::kEngine && b == (kEventMarker & 0xFF));
}

bool CFrameParser::IsMarkerAt(int i) const {
  // A marker needs two buffered bytes starting at i.
  if (i + 1 >= pending_) return false;
  const uint16_t v = ReadU16(buffer_ + i);
  return v == kRequestMarker || (side_ == Side::kEngine && v == kEventMarker);
}

void CFrameParser::Feed(const void* data, int count, FrameSink& sink) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (count > 0) {
    if (skipping_) {
      const int used = Skip(bytes, count);
      bytes += used;
      count -= used;
      continue;
    }
    // At most the free room is copied. The rest of data waits for the next turn of the loop, after
    // parsing has freed space.
    const int room = kCarryOverSize - pending_;
    const int take = std::min(room, count);
    memcpy(buffer_ + pending_, bytes, size_t(take));
    pending_ += take;
    bytes += take;
    count -= take;
    ParseBuffer(sink);
    // A buffer that is still full after parsing holds one frame, starting at offset 0, that is
    // incomplete and can never fit.
    if (pending_ == kCarryOverSize) StartSkipping();
  }
}

CFrameParser::Parse CFrameParser::ParseFrameAt(int start, int& end, TFrame& frame) const {
  const bool request = side_ == Side::kFrontEnd;
  // The header is the marker and the count, plus an id for requests: 6 bytes on the front end side
  // and 4 on the engine side.
  const int header = 2 + (request ? 4 : 2);
  if (pending_ - start < header) return Parse::kIncomplete;
  const uint16_t marker = ReadU16(buffer_ + start);
  // On the engine side any marker other than the event marker means a reply.
  frame.kind = request ? TFrame::kRequest : marker == kEventMarker ? TFrame::kEvent : TFrame::kReply;
  frame.id = request ? ReadU16(buffer_ + start + 2) : 0;
  frame.declaredCount = ReadU16(buffer_ + start + header - 2);
  int pos = start + header;
  for (int i = 0; i < frame.declaredCount; ++i) {
    if (pending_ - pos < kParameterHeader) return Parse::kIncomplete;
    const uint16_t type = ReadU16(buffer_ + pos);
    const int length = ReadU16(buffer_ + pos + 2);
    // An unknown type makes the frame malformed at once, before its length is used.
    if (type > kHighestType) return Parse::kMalformed;
    pos += kParameterHeader;
    if (pending_ - pos < length) return Parse::kIncomplete;
    // A parameter that DecodeParameter does not return is left out of params, although its bytes
    // are consumed. declaredCount keeps the count from the wire.
    if (CParameter* p = DecodeParameter(type, buffer_ + pos, length)) frame.params.Append(p);
    pos += length;
  }
  end = pos;
  return Parse::kComplete;
}

void CFrameParser::ParseBuffer(FrameSink& sink) {
  int pos = 0, keepFrom = pending_;
  while (pos < pending_) {
    int marker = pos;
    while (marker < pending_ && !IsMarkerAt(marker)) ++marker;
    if (marker == pending_) {
      // No marker: all text, except a last byte that may begin one.
      int textEnd = pending_;
      // A final byte that could begin a marker is held back, since the next read may complete it.
      if (IsMarkerStartByte(buffer_[pending_ - 1])) textEnd = pending_ - 1;
      if (textEnd > pos) sink.OnText(reinterpret_cast<const char*>(buffer_ + pos), textEnd - pos);
      keepFrom = textEnd;
      break;
    }
    if (marker > pos) sink.OnText(reinterpret_cast<const char*>(buffer_ + pos), marker - pos);
    TFrame frame;
    int end = marker;
    const Parse result = ParseFrameAt(marker, end, frame);
    if (result == Parse::kIncomplete) {
      keepFrom = marker;
      break;
    }
    if (result == Parse::kMalformed) {
      // A bad parameter type never becomes valid: waiting for more data
      // would stall the connection for good, so look for the next frame.
      pos = marker + 2;
      keepFrom = pending_;
      continue;
    }
    sink.OnFrame(frame);
    pos = end;
    keepFrom = pending_;
  }
  // A keepFrom at or past the end drops everything; otherwise the undecided tail moves to the
  // front of the buffer.
  if (keepFrom >= pending_) {
    pending_ = 0;
  } else if (keepFrom > 0) {
    memmove(buffer_, buffer_ + keepFrom, size_t(pending_ - keepFrom));
    pending_ -= keepFrom;
  }
}

void CFrameParser::StartSkipping() {
  // The buffer holds the start of one frame that is larger than the buffer.
  // Work out how far its parameters reach and drop it as the rest arrives.
  const bool request = side_ == Side::kFrontEnd;
  const int header = 2 + (request ? 4 : 2);
  // Example on the engine side: the header is 4 bytes. A first length of 65000 puts pos at 65008,
  // and a second length of 1000 puts it at 66012, past the 65536 buffered bytes, so 476 bytes
  // remain to be skipped.
  int parameters = ReadU16(buffer_ + header - 2);
  int64_t pos = header;
  skipHeaderBytes_ = 0;
  while (parameters > 0 && pos + kParameterHeader <= pending_) {
    const int length = ReadU16(buffer_ + pos + 2);
    pos += kParameterHeader + length;
    --parameters;
  }
  if (pos > pending_) {
    skipBytes_ = pos - pending_;
  } else {
    // The buffer ends inside a parameter header.
    skipBytes_ = 0;
    // The 0 to 3 header bytes already buffered are kept, so that Skip can complete the header.
    skipHeaderBytes_ = int(pending_ - pos);
    memcpy(skipHeader_, buffer_ + pos, size_t(skipHeaderBytes_));
  }
  // This counts the parameters whose headers have not been read yet.
  skipParameters_ = parameters;
  skipping_ = true;
  pending_ = 0;
  ++oversizedFrames_;
}

int CFrameParser::Skip(const uint8_t* data, int count) {
  int used = 0;
  for (;;) {
    // Discards what remains of the current value, within the bytes of this call.
    const int n = int(std::min<int64_t>(skipBytes_, count - used));
    skipBytes_ -= n;
    used += n;
    if (skipBytes_ > 0) return used;
    // With no parameters left the frame is over. Feed parses the bytes after used in the normal
    // way.
    if (skipParameters_ == 0) {
      skipping_ = false;
      return used;
    }
    while (skipHeaderBytes_ < kParameterHeader && used < count) skipHeader_[skipHeaderBytes_++] = data[used++];
    if (skipHeaderBytes_ < kParameterHeader) return used;
    skipBytes_ = ReadU16(skipHeader_ + 2);
    skipHeaderBytes_ = 0;
    --skipParameters_;
  }
}
