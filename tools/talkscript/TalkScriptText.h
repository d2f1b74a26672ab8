// The text form of compiled talk scripts (docs/formats.md): one record a line, assembled into
// the records of a compiled script and written back from them. Source text is UTF-8; stored
// strings are Shift-JIS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/gamelibrary/talk/ScriptCommand.h"

namespace VostGameSDK4th::Tools {

using GameLibrary::ScriptCommand;

// The id of a script's first line when ids are left to the assembler: the start record holds 1.
constexpr uint32_t kFirstLineId = 2;

struct TalkScriptError {
  int line = 0;  // from 1
  int column = 0;  // from 1, in characters
  std::string message;
};

// A line the player runs as written but not as meant: an argument its command ignores, or a
// string the command needs left empty.
struct TalkScriptWarning {
  int line = 0;  // from 1
  std::string message;
};

// The records of the source, the start record first unless the source says ".nostart";
// false with the first error. `sourceLines`, when given, gets each record's line (from 1; 0 for
// the start record); `warnings`, when given, what the lines of the assembled records ask that
// their commands do not do.
bool AssembleTalkScript(const std::string& source, std::vector<ScriptCommand>& records, TalkScriptError& error,
                        std::vector<int>* sourceLines = nullptr, std::vector<TalkScriptWarning>* warnings = nullptr);

// A source that assembles to the same records for every well-formed script (one whose every
// string and text ends at its only NUL).
std::string DisassembleTalkScript(const std::vector<ScriptCommand>& records);

// Files: the output is written whole or not at all. False with a message naming the file (and,
// for source errors, "file:line:column: "). `warnings`, when given, gets the source's warnings
// as "file:line: message".
bool AssembleTalkScriptFile(const std::string& sourcePath, const std::string& outputPath, std::string& message,
                            std::vector<std::string>* warnings = nullptr);
// A script file in either form: a compiled script is taken as it is, anything else is assembled
// as the text form. False with a message as AssembleTalkScriptFile gives. `sourceLines`, when
// given, gets the source line of each record of the text form (none for a compiled script);
// `warnings` as AssembleTalkScriptFile gives them.
bool LoadTalkScriptFile(const std::string& path, std::vector<uint8_t>& compiled, std::string& message,
                        std::vector<int>* sourceLines = nullptr, std::vector<std::string>* warnings = nullptr);
// Without an output path the text goes to `text` only.
bool DisassembleTalkScriptFile(const std::string& scriptPath, const std::string& outputPath, std::string& text,
                               std::string& message);

}  // namespace VostGameSDK4th::Tools
