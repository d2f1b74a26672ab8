// One stream of a movie file opened for decoding with the movie libraries: the picture and the
// sound each read the file through their own, so each seeks and reads at its own pace.
// Only the platform's movie sources include this header.
#pragma once

#include "platform/dshow/MovieLibraries.h"
#include "platform/win32/WinTypes.h"

#include <string>

namespace vost::dshow {

class StreamDecoder {
 public:
  StreamDecoder();
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // Opens `path` and its best stream of `type` with a decoder; a DirectShow error otherwise
  // (VFW_E_CANNOT_RENDER without the movie libraries).
  HRESULT Open(const std::string& path, AVMediaType type);
  // Decoding starts again at the key frame before `seconds`.
  void Seek(double seconds);
  // Decodes the next frame into Frame(); false at the end of the decodable data. Damaged
  // packets are skipped.
  bool Next();
  // Drops the frame Next() decoded.
  void Unref() { m_Av->avFrameUnref(m_Frame); }

  AVFrame* Frame() const { return m_Frame; }
  AVCodecContext* Codec() const { return m_Codec; }
  AVStream* Stream() const { return m_Format->streams[m_Stream]; }
  AVFormatContext* Format() const { return m_Format; }
  // The movie libraries' functions; null when they could not be loaded (nothing opens then).
  const MovieLibraries* Libraries() const { return m_Av; }
  // The decoded frame's time from the start of the stream.
  double FrameSeconds() const;

 private:
  const MovieLibraries* m_Av;
  AVFormatContext* m_Format = nullptr;
  AVCodecContext* m_Codec = nullptr;
  AVPacket* m_Packet = nullptr;
  AVFrame* m_Frame = nullptr;
  int m_Stream = -1;
  bool m_Drained = false;
};

}  // namespace vost::dshow
