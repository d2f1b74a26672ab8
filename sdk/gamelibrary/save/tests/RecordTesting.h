// Helpers for the stored-record tests: streams of a record, and records with every field set.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/base/file/Archive.h"

namespace VostGameSDK4th::GameLibrary::Testing {

using Base::File::CArchive;
using Base::File::IArchive;
using Base::File::ISerialize;
using Bytes = std::vector<uint8_t>;

inline Bytes StreamOf(ISerialize& record) {
  CArchive archive(true);
  archive.SerializeObject(&record);
  return *archive.GetBuffer();
}

inline void LoadFrom(ISerialize& record, const Bytes& bytes) {
  CArchive archive(false);
  *archive.GetBuffer() = bytes;
  archive.SerializeObject(&record);
}

// A loading archive that hands every field a value of its own (numbers counting up, strings
// naming their number, flags alternating) and every list three elements.
class CFillingArchive : public CArchive {
 public:
  CFillingArchive() : CArchive(false) { GetBuffer()->resize(1 << 24); }  // room for any list bound
  IArchive& SerializeString(std::string& value) override {
    value = 's' + std::to_string(m_Next++);
    return *this;
  }
  IArchive& SerializeBool(bool& value) override {
    value = (m_Next++ & 1) != 0;
    return *this;
  }
  IArchive& SerializeInt(int& value) override { return _Take(value); }
  IArchive& SerializeUInt(unsigned& value) override { return _Take(value); }
  IArchive& SerializeFloat(float& value) override { return _Take(value); }
  IArchive& SerializeDouble(double& value) override { return _Take(value); }
  IArchive& SerializeLong(int32_t& value) override {
    value = 3;  // list counts
    return *this;
  }
  IArchive& SerializeBytes(void* data, unsigned count) override {
    for (unsigned i = 0; i + 4 <= count; i += 4) {
      int32_t value = m_Next++;
      std::memcpy(static_cast<uint8_t*>(data) + i, &value, 4);
    }
    return *this;
  }

 private:
  template <class T>
  IArchive& _Take(T& value) {
    value = static_cast<T>(m_Next++);
    return *this;
  }
  int32_t m_Next = 1;
};

template <class Record>
Record Filled() {
  Record record;
  CFillingArchive filler;
  filler.SerializeObject(&record);
  return record;
}

// The offset of the first byte where the streams of two records differ (-1 when equal).
inline long FirstDifference(ISerialize& a, ISerialize& b) {
  const Bytes x = StreamOf(a), y = StreamOf(b);
  for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
    if (x[i] != y[i]) return static_cast<long>(i);
  return x.size() == y.size() ? -1 : static_cast<long>(std::min(x.size(), y.size()));
}

}  // namespace VostGameSDK4th::GameLibrary::Testing
