/*
 * Keeps a media type's format block in storage the object owns, and builds the type of RGB24
 * pictures on it. Copying and SetFormat both end by pointing pbFormat at the object's own block,
 * or at null when it is empty.
 */
#include "platform/dshow/DShow.h"

#include <cstring>

CMediaType::CMediaType() : AM_MEDIA_TYPE{} { bFixedSizeSamples = TRUE; }

CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE(other), m_Format(other.m_Format) {
  // The base copy took the other object's pointers: no reference to its pUnk is held here, and its
  // pbFormat is its own storage.
  pUnk = nullptr;
  pbFormat = m_Format.empty() ? nullptr : m_Format.data();
}

CMediaType& CMediaType::operator=(const CMediaType& other) {
  if (this == &other) return *this;
  static_cast<AM_MEDIA_TYPE&>(*this) = other;
  m_Format = other.m_Format;
  pUnk = nullptr;
  pbFormat = m_Format.empty() ? nullptr : m_Format.data();
  return *this;
}

BOOL CMediaType::SetFormat(const BYTE* format, ULONG length) {
  m_Format.assign(format, format + length);
  cbFormat = length;
  pbFormat = m_Format.empty() ? nullptr : m_Format.data();
  return TRUE;
}

namespace vost::dshow {

CMediaType Rgb24VideoType(LONG width, LONG height) {
  CMediaType type;
  type.SetType(&MEDIATYPE_Video);
  type.SetSubtype(&MEDIASUBTYPE_RGB24);
  type.SetFormatType(&FORMAT_VideoInfo);
  VIDEOINFOHEADER info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
  // Rows are padded to 4 bytes and a negative height counts by its size: 5 by -3 pixels take 16 *
  // 3 = 48 bytes.
  info.bmiHeader.biSizeImage = DWORD(((int64_t(width) * 3 + 3) & ~int64_t(3)) * rows);
  type.lSampleSize = info.bmiHeader.biSizeImage;
  type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof info);
  return type;
}

}  // namespace vost::dshow
