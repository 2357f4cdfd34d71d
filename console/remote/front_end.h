#pragma once
// The front end's half of the remote console protocol: requests from the
// engine are executed on the local console and answered; plain text that
// arrives before the handshake is shown.

#include <functional>

#include "console/console_event.h"
#include "console/remote/frame_parser.h"
#include "console/remote/frame_writer.h"

class CConsole;

class CRemoteFrontEnd : private FrameSink {
 public:
  CRemoteFrontEnd(CConsole& console, CFrameWriter& writer);

  // Parses and executes whatever complete requests the bytes finish.
  void ProcessInput(const void* bytes, int count);

  bool IsEstablished() const { return established_; }
  // The hello carried a version this front end does not speak.
  bool VersionRejected() const { return versionRejected_; }
  const CFrameParser& Parser() const { return parser_; }

  // Called by hello before the reply goes out: the connection now owns the
  // console (detach the login terminal, start the event pump).
  std::function<void()> onEstablished;

  void SendEvent(const TConsoleEvent& event);

  // The largest rectangle GetCells answers: its reply must fit one parameter.
  static constexpr int kMaxCellsPerReply = 13000;
  // The most clipboard characters a reply carries (4 bytes each at worst).
  static constexpr int kMaxClipboardReply = 15000;

 private:
  void OnFrame(TFrame& frame) override;
  void OnText(const char* bytes, int count) override;
  void Execute(uint16_t id, const CParameterList& p);
  void Hello(const CParameterList& p);
  void SetSize(const CParameterList& p);
  void WriteText(const CParameterList& p);
  void GetCells(const CParameterList& p);
  void PutCells(const CParameterList& p);
  void GetClipboardText();
  void Reply(const CParameterList& reply) { writer_.SendReply(reply); }
  void ReplyIntegers(std::initializer_list<int32_t> values);
  bool Integers(const CParameterList& p, int first, int count, int32_t* out) const;

  CConsole& console_;
  CFrameWriter& writer_;
  CFrameParser parser_;
  bool established_ = false;
  bool versionRejected_ = false;
  Estring text_;  // plain text of the current call, shown before the handshake
};
