#pragma once
// Cuts the byte stream of the remote console protocol into frames.
//
//   request  (engine to front end): marker 0xFBBF, id u16, count u16, parameters
//   reply    (front end to engine): marker 0xFBBF, count u16, parameters
//   event    (front end to engine): marker 0xFDDF, count u16, parameters
//   parameter: type u16 (0..4), length u16, value
//
// Bytes between frames are plain text (a remote shell's messages). A frame
// that has not fully arrived stays in a carry-over buffer of 65,536 bytes
// until the next read completes it.

#include <cstdint>

#include "console/remote/parameters.h"

struct TFrame {
  enum Kind { kRequest, kReply, kEvent };
  Kind kind = kRequest;
  uint16_t id = 0;        // requests only
  int declaredCount = 0;  // the count on the wire; skipped parameters are not in params
  CParameterList params;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void OnFrame(TFrame& frame) = 0;
  virtual void OnText(const char* bytes, int count) = 0;
};

class CFrameParser {
 public:
  static constexpr int kCarryOverSize = 65536;
  static constexpr uint16_t kRequestMarker = 0xFBBF;
  static constexpr uint16_t kEventMarker = 0xFDDF;

  // The front end receives requests; the engine receives replies and events.
  enum class Side { kFrontEnd, kEngine };
  explicit CFrameParser(Side side);
  ~CFrameParser();
  CFrameParser(const CFrameParser&) = delete;
  CFrameParser& operator=(const CFrameParser&) = delete;

  void Feed(const void* data, int count, FrameSink& sink);

  int Pending() const { return pending_; }
  // Frames too large for the carry-over buffer that were dropped.
  int OversizedFrames() const { return oversizedFrames_; }

 private:
  enum class Parse { kComplete, kIncomplete, kMalformed };
  // Parses what the buffer holds; keeps what cannot be decided yet.
  void ParseBuffer(FrameSink& sink);
  Parse ParseFrameAt(int start, int& end, TFrame& frame) const;
  bool IsMarkerAt(int i) const;
  bool IsMarkerStartByte(uint8_t b) const;
  // An incomplete frame fills the whole buffer: drop it, skipping its bytes
  // as they arrive.
  void StartSkipping();
  int Skip(const uint8_t* data, int count);

  Side side_;
  uint8_t* buffer_;
  int pending_ = 0;
  int oversizedFrames_ = 0;

  // Skipping an oversized frame.
  bool skipping_ = false;
  int64_t skipBytes_ = 0;     // of the current parameter's value
  int skipParameters_ = 0;    // whole parameters still to skip after it
  uint8_t skipHeader_[4];
  int skipHeaderBytes_ = 0;
};
