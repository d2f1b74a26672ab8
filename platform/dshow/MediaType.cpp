#include "platform/dshow/DShow.h"

#include <cstring>

CMediaType::CMediaType() : AM_MEDIA_TYPE{} { bFixedSizeSamples = TRUE; }

CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE(other), m_Format(other.m_Format) {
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
