// Compiled scripts for tests, made from the text form. Every script made here is also checked
// to come back as the same bytes through the disassembler.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/talkscript/TalkScriptText.h"

namespace VostGameSDK4th::Tools::Testing {

using Bytes = std::vector<uint8_t>;

// Sources are UTF-8, while plain literals here are compiled to Shift-JIS.
inline std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

inline Bytes BytesOf(const std::vector<ScriptCommand>& records) { return GameLibrary::WriteCompiledScript(records); }

// The disassembly of the bytes assembled again.
inline Bytes ReassembledBytes(const Bytes& bytes) {
  std::vector<ScriptCommand> records;
  EXPECT_TRUE(GameLibrary::ReadCompiledScript(bytes.data(), bytes.size(), records));
  const std::string text = DisassembleTalkScript(records);
  std::vector<ScriptCommand> again;
  TalkScriptError error;
  EXPECT_TRUE(AssembleTalkScript(text, again, error)) << error.line << ":" << error.column << ": " << error.message << "\n"
                                                      << text;
  return BytesOf(again);
}

inline Bytes Assemble(const std::string& source) {
  std::vector<ScriptCommand> records;
  TalkScriptError error;
  EXPECT_TRUE(AssembleTalkScript(source, records, error)) << error.line << ":" << error.column << ": " << error.message;
  const Bytes bytes = BytesOf(records);
  EXPECT_EQ(bytes, ReassembledBytes(bytes)) << source;
  return bytes;
}

}  // namespace VostGameSDK4th::Tools::Testing
