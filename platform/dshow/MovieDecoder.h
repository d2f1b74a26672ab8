// A movie file opened for its video: frames decoded in order, converted to bottom-up RGB24 rows
// with a 4-byte pitch, and seeking.
#pragma once

#include "platform/win32/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace vost::dshow {

class MovieDecoder {
 public:
  // Opens `path` (on disk) and its first decodable video stream; a failed HRESULT otherwise.
  static HRESULT Open(const std::string& path, std::unique_ptr<MovieDecoder>* decoder);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  double Duration() const { return m_Duration; }
  // The time one frame shows.
  double FrameInterval() const { return m_FrameInterval; }
  // Decoding starts again at the key frame before `seconds`.
  void Seek(double seconds);
  // The next frame's rows and time; false at the end of the decodable data.
  bool NextFrame(std::vector<BYTE>& rows, double* seconds);

 private:
  struct Codec;
  MovieDecoder();
  std::unique_ptr<Codec> m_Codec;  // the decoder and the row converter
  int m_Width = 0, m_Height = 0;
  double m_Duration = 0.0, m_FrameInterval = 0.04;
};

}  // namespace vost::dshow
