// The script reader on arbitrary text, with varying token counts and raw lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "sdk/base/file/ScriptReader.h"

using VostGameSDK4th::Base::File::CScriptReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CScriptReader reader;
  if (!reader._SetBuffer(static_cast<unsigned>(size))) return 0;
  if (size) std::memcpy(reader.m_pBuffer, data, size);
  std::string tokens[5];
  std::string raw;
  for (int line = 0;; ++line) {
    const bool more = line % 3 == 2 ? reader.ReadRawLine(raw) : reader.ReadLine(tokens, 1 + line % 5);
    if (!more) break;
  }
  return 0;
}
