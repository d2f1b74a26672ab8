// The bytes of a compiled talk script: the 19-byte magic, a record count and the records, every
// integer 32-bit little-endian, every string a length (counting its NUL) and its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/gamelibrary/talk/ScriptCommand.h"

namespace VostGameSDK4th::GameLibrary {

inline constexpr char kCompiledScriptMagic[] = "VOSTSDK_ADVSCRIPT2";  // and its NUL: 19 bytes
inline constexpr size_t kCompiledScriptHeaderSize = 23;
// A record without its text and string bytes.
inline constexpr size_t kCompiledRecordFixedSize = 344;

// The records as stored (ids as read, links unresolved). False, with `records` empty, for a
// wrong magic or when a count or a length runs past the end. A string's value ends at its first
// NUL or before its last byte; a length of 0 is an empty value. Bytes after the last record are
// ignored.
bool ReadCompiledScript(const uint8_t* data, size_t size, std::vector<ScriptCommand>& records);

// Finds where each record starts while the bytes arrive, so that each part is checked while it
// is fresh in the cache: Feed with the bytes so far places every record lying wholly inside
// them; Finish with all the bytes tells whether every record was there.
class CompiledRecordLocator {
 public:
  // False once the bytes so far prove the file wrong (magic, or a count the file cannot hold).
  bool Feed(const uint8_t* data, size_t available, size_t totalSize);
  // False (and no offsets) as ReadCompiledScript refuses.
  bool Finish(const uint8_t* data, size_t size);
  std::vector<size_t>& Offsets() { return m_Offsets; }
  // After a refusal: what was wrong, and at which byte, for the log.
  std::string Refusal() const;

 private:
  bool m_HaveHeader = false;
  bool m_BadHeader = false;
  uint32_t m_Count = 0;
  size_t m_Next = 0;
  size_t m_Whole = 0;  // records found whole before a refusal
  std::vector<size_t> m_Offsets;
};

// Checks the magic, the count and every length, and gives where each record starts; false (and
// no offsets) as ReadCompiledScript refuses.
bool LocateCompiledRecords(const uint8_t* data, size_t size, std::vector<size_t>& offsets);
// The record at an offset that LocateCompiledRecords gave for the same bytes.
void ReadCompiledRecord(const uint8_t* data, size_t size, size_t offset, ScriptCommand& record);
// Its stored id, read straight from the bytes.
uint32_t CompiledRecordId(const uint8_t* data, size_t offset);

// The file of the records: each string stored with one terminating NUL.
std::vector<uint8_t> WriteCompiledScript(const std::vector<ScriptCommand>& records);

}  // namespace VostGameSDK4th::GameLibrary
