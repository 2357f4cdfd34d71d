#include "console/remote/frame_writer.h"

#include <errno.h>
#include <unistd.h>

#include "console/remote/frame_parser.h"

namespace {

void EncodeParameters(Estring& out, const CParameterList& parameters) {
  AppendU16(out, uint16_t(parameters.Count()));
  for (int i = 0; i < parameters.Count(); ++i) parameters.At(i)->Encode(out);
}

}  // namespace

void CFrameWriter::EncodeRequest(Estring& out, uint16_t id, const CParameterList& parameters) {
  AppendU16(out, CFrameParser::kRequestMarker);
  AppendU16(out, id);
  EncodeParameters(out, parameters);
}

void CFrameWriter::EncodeReply(Estring& out, const CParameterList& parameters) {
  AppendU16(out, CFrameParser::kRequestMarker);
  EncodeParameters(out, parameters);
}

void CFrameWriter::EncodeEvent(Estring& out, const CParameterList& parameters) {
  AppendU16(out, CFrameParser::kEventMarker);
  EncodeParameters(out, parameters);
}

bool CFrameWriter::SendEncoded(const Estring& frames) {
  lock_.Lock();
  const bool ok = WriteBytes(frames.c_str(), frames.Length());
  lock_.Unlock();
  return ok;
}

void CFrameWriter::SendRequest(uint16_t id, const CParameterList& parameters) {
  Estring frame;
  EncodeRequest(frame, id, parameters);
  SendEncoded(frame);
}

void CFrameWriter::SendReply(const CParameterList& parameters) {
  Estring frame;
  EncodeReply(frame, parameters);
  SendEncoded(frame);
}

void CFrameWriter::SendEvent(const CParameterList& parameters) {
  Estring frame;
  EncodeEvent(frame, parameters);
  SendEncoded(frame);
}

bool CFdFrameWriter::WriteBytes(const char* bytes, int count) {
  if (failed_) return false;
  while (count > 0) {
    const ssize_t n = write(fd_, bytes, size_t(count));
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    bytes += n;
    count -= int(n);
  }
  return true;
}
