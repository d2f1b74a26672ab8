// The assembler and disassembler on files: sources are read whole, outputs are written to a
// temporary file beside the target and renamed over it, so a failure leaves nothing behind.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/win32/kernel/ProcessApi.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/common/WholeFile.h"
#include "tools/talkscript/TalkScriptText.h"

namespace VostGameSDK4th::Tools {
namespace {

namespace fs = std::filesystem;

bool WriteWhole(const std::string& path, const void* data, size_t size) {
  const fs::path target(path);
  const fs::path temporary =
      target.parent_path() / std::string(".").append(target.filename().string()).append(".tmp").append(std::to_string(GetCurrentProcessId()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) fs::remove(temporary, error);
  return !error;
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
  if (!ReadWholeFile(sourcePath, source)) {
    message = sourcePath + ": cannot be read";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!AssembleSource(sourcePath, source, bytes, message, nullptr, warnings)) return false;
  if (!WriteWhole(outputPath, bytes.data(), bytes.size())) {
    message = outputPath + ": cannot be written";
    return false;
  }
  return true;
}

bool LoadTalkScriptFile(const std::string& path, std::vector<uint8_t>& compiled, std::string& message,
                        std::vector<int>* sourceLines, std::vector<std::string>* warnings) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    message = path + ": cannot be read";
    return false;
  }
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
  if (!ReadWholeFile(scriptPath, bytes)) {
    message = scriptPath + ": cannot be read";
    return false;
  }
  std::vector<ScriptCommand> records;
  if (!GameLibrary::ReadCompiledScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), records)) {
    message = scriptPath + ": not a compiled talk script (wrong magic, or a count or a length runs past the end)";
    return false;
  }
  text = DisassembleTalkScript(records);
  if (!outputPath.empty() && !WriteWhole(outputPath, text.data(), text.size())) {
    message = outputPath + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace VostGameSDK4th::Tools
