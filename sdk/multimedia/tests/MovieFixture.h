// Samples built in memory for the movie renderer, and the draw frame's device they need.
#pragma once

#include "platform/dshow/DShow.h"
#include "platform/win32/com/ComObject.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"
#include "sdk/multimedia/FrameCopy.h"

#include <vector>

namespace MultimediaTesting {

// A sample holding `bytes`; its data length can be set shorter than its buffer.
class MemorySample : public vost::com::ComObject<vost::com::Implements<IMediaSample, &IID_IMediaSample>> {
 public:
  explicit MemorySample(std::vector<BYTE> bytes) : m_Bytes(std::move(bytes)), m_Length(long(m_Bytes.size())) {}
  HRESULT STDMETHODCALLTYPE GetPointer(BYTE** buffer) override {
    *buffer = m_Bytes.data();
    return S_OK;
  }
  long STDMETHODCALLTYPE GetSize() override { return long(m_Bytes.size()); }
  HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override {
    *start = *end = 0;
    return S_OK;
  }
  long STDMETHODCALLTYPE GetActualDataLength() override { return m_Length; }
  void SetLength(long length) { m_Length = length; }

 private:
  std::vector<BYTE> m_Bytes;
  long m_Length;
};

// An RGB24 video type of the given size.
inline CMediaType VideoType(LONG width, LONG height, const GUID& major = MEDIATYPE_Video,
                            const GUID& subtype = MEDIASUBTYPE_RGB24, const GUID& format = FORMAT_VideoInfo) {
  CMediaType type = vost::dshow::Rgb24VideoType(width, height);
  type.SetType(&major);
  type.SetSubtype(&subtype);
  type.SetFormatType(&format);
  return type;
}

// A bottom-up RGB24 frame whose pixel (x, y) counted from the top is `colour(x, y)` (0xRRGGBB).
template <class Colour>
std::vector<BYTE> BottomUpFrame(int width, int height, Colour colour) {
  const int pitch = VostGameSDK4th::Base::Multimedia::SourcePitch(width);
  std::vector<BYTE> bytes(size_t(pitch) * height, 0xEE);
  for (int row = 0; row < height; ++row) {
    const int y = height - 1 - row;
    for (int x = 0; x < width; ++x) {
      const DWORD c = colour(x, y);
      BYTE* p = &bytes[size_t(row) * pitch + x * 3];
      p[0] = BYTE(c), p[1] = BYTE(c >> 8), p[2] = BYTE(c >> 16);
    }
  }
  return bytes;
}

}  // namespace MultimediaTesting
