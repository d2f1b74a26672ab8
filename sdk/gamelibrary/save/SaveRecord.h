// The base of the talk player's stored records and the shapes they share: lists (an int32
// count, then the elements) and fixed arrays of 4-byte values.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/base/file/Archive.h"

namespace VostGameSDK4th::GameLibrary {

using Base::File::IArchive;
using Base::File::ISerialize;

// Bytes of the archive not read yet (0 while storing).
inline uint64_t GetUnreadBytes(IArchive* archive) {
  if (archive->IsStoring()) return 0;
  const uint64_t size = archive->GetBuffer()->size();
  const uint64_t position = archive->GetPosition();
  return position < size ? size - position : 0;
}

// Base of the stored records: plain values that copy deeply, clear back to their defaults and
// compare field by field (the base adds nothing to compare).
struct SaveRecord : ISerialize {
  bool operator==(const SaveRecord&) const { return true; }
};

template <class Record>
struct SaveRecordOf : SaveRecord {
  void Assign(const Record& other) { static_cast<Record&>(*this) = other; }
  void Clear() { static_cast<Record&>(*this) = Record(); }
};

// A list: the int32 count, then each element through visit(archive, element). When loading,
// the list is emptied and refilled in file order; a count that is zero or negative gives an
// empty list, and no more elements are read than the bytes left can hold at minBytes each, so
// a damaged count neither allocates nor loops beyond the data.
template <class List, class Visit>
void SerializeList(IArchive* archive, List& list, uint32_t minBytes, Visit visit) {
  int32_t count = static_cast<int32_t>(list.size());
  archive->SerializeLong(count);
  if (archive->IsStoring()) {
    for (auto& element : list) visit(archive, element);
    return;
  }
  list.clear();
  if (count <= 0) return;
  const uint64_t fits = GetUnreadBytes(archive) / minBytes;
  if (static_cast<uint64_t>(count) > fits) count = static_cast<int32_t>(fits);
  for (int32_t i = 0; i < count; ++i) {
    typename List::value_type element;
    visit(archive, element);
    list.push_back(std::move(element));
  }
}

// A list of records that serialise themselves.
template <class List>
void SerializeRecordList(IArchive* archive, List& list, uint32_t minBytes) {
  SerializeList(archive, list, minBytes, [](IArchive* a, auto& element) { a->SerializeObject(&element); });
}

// n values of 4 bytes (int32, uint32, float) in one pass: the stored bytes are the values'
// little-endian images, which is this machine's own layout. A stream that ends inside the array
// gives the values that are there and zeros after them, as value-by-value reading would.
template <class T>
void SerializeArray(IArchive* archive, T* values, uint32_t n) {
  static_assert(sizeof(T) == 4 && std::endian::native == std::endian::little);
  const uint64_t bytes = uint64_t(n) * 4;
  if (archive->IsStoring() || GetUnreadBytes(archive) >= bytes) {
    archive->SerializeBytes(values, static_cast<unsigned>(bytes));
    return;
  }
  const uint64_t whole = GetUnreadBytes(archive) / 4;
  archive->SerializeBytes(values, static_cast<unsigned>(whole * 4));
  std::memset(values + whole, 0, (n - whole) * 4);
}

template <class T, uint32_t N>
void SerializeArray(IArchive* archive, T (&values)[N]) {
  SerializeArray(archive, values, N);
}

template <class T>
void SerializeArray(IArchive* archive, std::vector<T>& values) {
  SerializeArray(archive, values.data(), static_cast<uint32_t>(values.size()));
}

// Every string of a fixed array or of a vector of fixed size.
template <class Strings>
void SerializeStrings(IArchive* archive, Strings& values) {
  for (std::string& value : values) archive->SerializeString(value);
}

}  // namespace VostGameSDK4th::GameLibrary
