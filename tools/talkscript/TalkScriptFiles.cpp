// The assembler and disassembler on files: sources are read whole, outputs are written to a
// temporary file beside the target and renamed over it, so a failure leaves nothing behind.
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/common/OutputFile.h"
#include "tools/common/WholeFile.h"
#include "tools/talkscript/TalkScriptText.h"

namespace VostGameSDK4th::Tools {
namespace {

// The whole file into `bytes`; false with `message` naming it when it is missing, not a plain
// file, or cannot be read.
bool ReadInput(const std::string& path, std::string& bytes, std::string& message) {
  message = ToolApp::InputRefusal(path);
  if (message.empty() && !ReadWholeFile(path, bytes)) message = path + ": cannot be read";
  return message.empty();
}

// The compiled script of a source text; false with "path:line:column: message".
bool AssembleSource(const std::string& sourcePath, const std::string& source, std::vector<uint8_t>& compiled,
                    std::string& message, std::vector<int>* sourceLines, std::vector<std::string>* warnings) {
  std::vector<ScriptCommand> records;
  TalkScriptError error;
  std::vector<TalkScriptWarning> lineWarnings;
  if (!AssembleTalkScript(source, records, error, sourceLines, warnings ? &lineWarnings : nullptr)) {
    message = sourcePath + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.message;
    return false;
  }
  if (warnings) {
    warnings->clear();
    for (const TalkScriptWarning& warning : lineWarnings)
      warnings->push_back(sourcePath + ":" + std::to_string(warning.line) + ": " + warning.message);
  }
  compiled = GameLibrary::WriteCompiledScript(records);
  return true;
}

}  // namespace

bool AssembleTalkScriptFile(const std::string& sourcePath, const std::string& outputPath, std::string& message,
                            std::vector<std::string>* warnings) {
  std::string source;
  if (!ReadInput(sourcePath, source, message)) return false;
  std::vector<uint8_t> bytes;
  if (!AssembleSource(sourcePath, source, bytes, message, nullptr, warnings)) return false;
  return ToolApp::WriteOutputBytes(outputPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                   message);
}

bool LoadTalkScriptFile(const std::string& path, std::vector<uint8_t>& compiled, std::string& message,
                        std::vector<int>* sourceLines, std::vector<std::string>* warnings) {
  std::string bytes;
  if (!ReadInput(path, bytes, message)) return false;
  std::vector<ScriptCommand> records;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (GameLibrary::ReadCompiledScript(data, bytes.size(), records)) {
    compiled.assign(data, data + bytes.size());
    if (sourceLines) sourceLines->clear();
    if (warnings) warnings->clear();
    return true;
  }
  return AssembleSource(path, bytes, compiled, message, sourceLines, warnings);
}

bool DisassembleTalkScriptFile(const std::string& scriptPath, const std::string& outputPath, std::string& text,
                               std::string& message) {
  std::string bytes;
  if (!ReadInput(scriptPath, bytes, message)) return false;
  std::vector<ScriptCommand> records;
  if (!GameLibrary::ReadCompiledScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), records)) {
    message = scriptPath + ": not a compiled talk script (wrong magic, or a count or a length runs past the end)";
    return false;
  }
  text = DisassembleTalkScript(records);
  return outputPath.empty() || ToolApp::WriteOutputBytes(outputPath, text, message);
}

}  // namespace VostGameSDK4th::Tools
