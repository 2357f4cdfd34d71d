/*
 * Numbers each request the engine may send. OnFrame ignores any id above kReqHighest.
 */
#pragma once
// The requests an engine sends to its front end, by message id.

#include <cstdint>

enum RemoteRequest : uint16_t {
  kReqHello = 0,
  kReqBeginUpdate = 1,
  kReqEndUpdate = 2,
  kReqGetCursorPosition = 3,
  kReqSetCursorPosition = 4,
  kReqSetCodePage = 5,
  kReqGetSize = 6,
  kReqSetSize = 7,
  kReqClearArea = 8,
  kReqScrollUp = 9,
  kReqScrollDown = 10,
  kReqSetTitle = 11,
  kReqSetCursorSize = 12,
  kReqGetCursorSize = 13,
  kReqSetDefaultAttribute = 14,
  kReqWriteText = 15,
  kReqFillCells = 16,
  kReqSetAttributes = 17,
  kReqGetCells = 18,
  kReqPutCells = 19,
  kReqCopyToClipboard = 20,
  kReqGetClipboardText = 21,
  kReqOutput = 22,
  kReqBeep = 23,
  kReqSetSelectionArea = 24,
  kReqGetSelectionArea = 25,
  kReqResetSelectionArea = 26,
  // Shares the last id's value and must move with it when ids are added.
  kReqHighest = 26,
};

// The hello carries this number; any other value gets a 0 reply and a terminate event.
constexpr int32_t kProtocolVersion = 1;
