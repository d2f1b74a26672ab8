#include "sdk/gamelibrary/talk/CompiledScript.h"

#include <bit>
#include <cstring>
#include <string>

namespace VostGameSDK4th::GameLibrary {
namespace {

// Reads forward through the bytes; every read checks what remains first.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Remaining(size) {}

  size_t Remaining() const { return m_Remaining; }

  bool ReadU32(uint32_t& value) {
    if (m_Remaining < 4) return false;
    value = uint32_t(m_Data[0]) | uint32_t(m_Data[1]) << 8 | uint32_t(m_Data[2]) << 16 | uint32_t(m_Data[3]) << 24;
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
    const void* nul = std::memchr(m_Data, 0, length - 1);
    const size_t bytes = nul ? static_cast<const uint8_t*>(nul) - m_Data : length - 1;
    value.assign(reinterpret_cast<const char*>(m_Data), bytes);
    Skip(length);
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

void PutString(std::vector<uint8_t>& out, const std::string& value) {
  const size_t length = std::strlen(value.c_str());  // the value ends at its first NUL
  PutU32(out, static_cast<uint32_t>(length + 1));
  out.insert(out.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
  out.push_back(0);
}

}  // namespace

bool ReadCompiledScript(const uint8_t* data, size_t size, std::vector<ScriptCommand>& records) {
  records.clear();
  ByteReader reader(data, size);
  uint32_t count = 0;
  if (!reader.ReadMagic() || !reader.ReadU32(count) || count > reader.Remaining() / kCompiledRecordFixedSize)
    return false;
  // Each record is filled while its memory is fresh in the cache.
  records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadRecord(reader, records.emplace_back())) {
      records.clear();
      return false;
    }
  }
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
