/*
 * Parses and writes the binary form of a talk script. CompiledRecordLocator walks the bytes,
 * possibly while they are still arriving, and notes where each record starts; ReadCompiledRecord
 * later turns the bytes at one such offset into a ScriptCommand, so a caller can put off building
 * records. ReadCompiledScript does both at once, and WriteCompiledScript produces the same layout.
 * The field order is spelled out in ReadRecord, in WriteCompiledScript and, as byte counts, in
 * kHeadSize and kCompiledRecordFixedSize, so a layout change must touch them together.
 */
#include "sdk/gamelibrary/talk/CompiledScript.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

namespace VostGameSDK4th::GameLibrary {
namespace {

// Id 4, spare 8, code 4, intArgs 128, nextId 4 and branchIds 64 bytes make 212. The 33 length
// words of text and strArgs add 132, which gives the 344 of kCompiledRecordFixedSize.
constexpr size_t kHeadSize = 212;
constexpr size_t kIdOffset = 0;

// Built from single bytes, so neither the host's byte order nor the alignment of `bytes` matters:
// 04 03 02 01 gives 0x01020304.
uint32_t U32At(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Reads forward through the bytes; every read checks what remains first.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Remaining(size) {}

  const uint8_t* Position() const { return m_Data; }

  bool ReadU32(uint32_t& value) {
    if (m_Remaining < 4) return false;
    value = U32At(m_Data);
    Skip(4);
    return true;
  }

  template <typename T, size_t N>
  bool ReadU32Array(T (&values)[N]) {
    static_assert(sizeof(T) == 4);
    if (m_Remaining < 4 * N) return false;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(values, m_Data, 4 * N);
      Skip(4 * N);
    } else {
      for (T& value : values) {
        uint32_t word = 0;
        ReadU32(word);
        value = static_cast<T>(word);
      }
    }
    return true;
  }

  // Its value ends at the first NUL, and never includes the last stored byte.
  bool ReadString(std::string& value) {
    uint32_t length = 0;
    if (!ReadU32(length) || length > m_Remaining) return false;
    if (length <= 1) {  // most arguments are unset
      value.clear();
      Skip(length);
      return true;
    }
    // Searching only length - 1 bytes leaves the last one out: a length of 4 over "abcd" gives
    // "abc", and over "ab" with two NULs gives "ab". The reader still moves by the full length,
    // because the next field starts there.
    const void* nul = std::memchr(m_Data, 0, length - 1);
    const size_t bytes = nul ? static_cast<const uint8_t*>(nul) - m_Data : length - 1;
    value.assign(reinterpret_cast<const char*>(m_Data), bytes);
    Skip(length);
    return true;
  }

  bool SkipString() {
    // Most arguments are unset: a length of 1 and its NUL. Taking that as a predicted branch
    // keeps the next position from waiting on the load of this length.
    if (m_Remaining >= 5 && U32At(m_Data) == 1) [[likely]] {
      Skip(5);
      return true;
    }
    uint32_t length = 0;
    if (!ReadU32(length) || length > m_Remaining) return false;
    Skip(length);
    return true;
  }

  // The fixed fields before the text.
  bool SkipHead() {
    if (m_Remaining < kHeadSize) return false;
    Skip(kHeadSize);
    return true;
  }

  bool ReadMagic() {
    if (m_Remaining < sizeof kCompiledScriptMagic) return false;
    const bool same = std::memcmp(m_Data, kCompiledScriptMagic, sizeof kCompiledScriptMagic) == 0;
    Skip(sizeof kCompiledScriptMagic);
    return same;
  }

 private:
  void Skip(size_t bytes) {
    m_Data += bytes;
    m_Remaining -= bytes;
  }

  const uint8_t* m_Data;
  size_t m_Remaining;
};

// Fields come in stored order, which is not the order of ScriptCommand's members. A false result
// can leave the record partly filled.
bool ReadRecord(ByteReader& reader, ScriptCommand& record) {
  uint32_t code = 0;
  if (!reader.ReadU32(record.id) || !reader.ReadU32Array(record.spare) || !reader.ReadU32(code) ||
      !reader.ReadU32Array(record.intArgs) || !reader.ReadU32(record.nextId) || !reader.ReadU32Array(record.branchIds) ||
      !reader.ReadString(record.text))
    return false;
  record.code = static_cast<int32_t>(code);
  for (std::string& argument : record.strArgs)
    if (!reader.ReadString(argument)) return false;
  return true;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  out.insert(out.end(), bytes, bytes + 4);
}

template <typename T, size_t N>
void PutU32Array(std::vector<uint8_t>& out, const T (&values)[N]) {
  for (T value : values) PutU32(out, static_cast<uint32_t>(value));
}

// An empty value takes five bytes, a length of 1 and a NUL, which is the form SkipString tests
// first.
void PutString(std::vector<uint8_t>& out, const std::string& value) {
  const size_t length = std::strlen(value.c_str());  // the value ends at its first NUL
  PutU32(out, static_cast<uint32_t>(length + 1));
  out.insert(out.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
  out.push_back(0);
}

}  // namespace

// `m_Next` and `m_Offsets` carry the progress between calls, so each call must pass the same bytes
// from the start of the file, and no fewer than before. A record that is cut off is scanned again
// from its own start on the next call.
bool CompiledRecordLocator::Feed(const uint8_t* data, size_t available, size_t totalSize) {
  if (!m_HaveHeader) {
    if (available < kCompiledScriptHeaderSize) return true;
    ByteReader reader(data, available);
    // A record takes at least 344 bytes, so a total of 711 allows a count of 2 and refuses 3: (711
    // - 23) / 344 = 2. This also bounds the reserve below by the size of the file. `totalSize`
    // must not be less than `available`, or the subtraction could wrap.
    m_BadHeader = !reader.ReadMagic() || !reader.ReadU32(m_Count) ||
                  m_Count > (totalSize - kCompiledScriptHeaderSize) / kCompiledRecordFixedSize;
    if (m_BadHeader) return false;
    m_HaveHeader = true;
    m_Next = kCompiledScriptHeaderSize;
    m_Offsets.reserve(m_Count);
  }
  while (m_Offsets.size() < m_Count) {
    ByteReader reader(data + m_Next, available - m_Next);
    bool whole = reader.SkipHead() && reader.SkipString();
    for (int k = 0; whole && k < kScriptStrArgCount; ++k) whole = reader.SkipString();
    if (!whole) break;  // the rest of the record is still to come
    m_Offsets.push_back(m_Next);
    m_Next = static_cast<size_t>(reader.Position() - data);
  }
  return true;
}

bool CompiledRecordLocator::Finish(const uint8_t* data, size_t size) {
  if (!Feed(data, size, size) || !m_HaveHeader || m_Offsets.size() < m_Count) {
    // Refusal names the failing record by its number, so the count is kept before the offsets go;
    // `m_Next` still holds that record's first byte.
    m_Whole = m_Offsets.size();
    m_Offsets.clear();
    return false;
  }
  return true;
}

std::string CompiledRecordLocator::Refusal() const {
  char text[96];
  if (m_BadHeader)
    std::snprintf(text, sizeof text, "0バイト目: 台本の印か記録数が正しくない");
  else if (!m_HaveHeader)
    std::snprintf(text, sizeof text, "0バイト目: ヘッダーの途中で終わる");
  else
    std::snprintf(text, sizeof text, "%zuバイト目: 記録%zu/%uが途中で終わる", m_Next, m_Whole + 1,
                  static_cast<unsigned>(m_Count));
  return text;
}

bool LocateCompiledRecords(const uint8_t* data, size_t size, std::vector<size_t>& offsets) {
  CompiledRecordLocator locator;
  const bool whole = locator.Finish(data, size);
  offsets = std::move(locator.Offsets());
  return whole;
}

void ReadCompiledRecord(const uint8_t* data, size_t size, size_t offset, ScriptCommand& record) {
  ByteReader reader(data + offset, size - offset);
  // The result is not tested: the locator has already walked these lengths over the same bytes, so
  // an offset from it has the whole record behind it.
  ReadRecord(reader, record);
}

uint32_t CompiledRecordId(const uint8_t* data, size_t offset) { return U32At(data + offset + kIdOffset); }

bool ReadCompiledScript(const uint8_t* data, size_t size, std::vector<ScriptCommand>& records) {
  records.clear();
  std::vector<size_t> offsets;
  if (!LocateCompiledRecords(data, size, offsets)) return false;
  records.resize(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i) ReadCompiledRecord(data, size, offsets[i], records[i]);
  return true;
}

std::vector<uint8_t> WriteCompiledScript(const std::vector<ScriptCommand>& records) {
  std::vector<uint8_t> out(kCompiledScriptMagic, kCompiledScriptMagic + sizeof kCompiledScriptMagic);
  PutU32(out, static_cast<uint32_t>(records.size()));
  for (const ScriptCommand& record : records) {
    PutU32(out, record.id);
    PutU32Array(out, record.spare);
    PutU32(out, static_cast<uint32_t>(record.code));
    PutU32Array(out, record.intArgs);
    PutU32(out, record.nextId);
    PutU32Array(out, record.branchIds);
    PutString(out, record.text);
    for (const std::string& argument : record.strArgs) PutString(out, argument);
  }
  return out;
}

}  // namespace VostGameSDK4th::GameLibrary
