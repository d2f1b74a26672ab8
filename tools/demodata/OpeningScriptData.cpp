// The route's opening: the talk scripts of story positions 0 to 5, assembled from their text
// form in demo/scenario/opening. Every source is assembled before anything is written, so a
// malformed or refused one stops the generator with nothing written.
#include "tools/demodata/DemoData.h"

#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/common/WholeFile.h"
#include "tools/talkscript/TalkScriptText.h"

#include <algorithm>
#include <filesystem>

namespace DemoData {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The talk picture blanks these four backgrounds outside the three scripts allowed them.
bool NamesBlankedBackground(const std::string& source) {
  const std::string lower = Lower(source);
  for (const char* name : {"bg_000_000.bmp", "bg_000_001.bmp", "bg_000_002.bmp", "bg_000_003.bmp"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace

bool MayNameBlankedBackgrounds(const std::string& scriptName) {
  const std::string lower = Lower(scriptName);
  for (const char* allowed : {"pp_01_00.txt", "pp_02_00.txt", "pp_03_00.txt"})
    if (lower.find(allowed) != std::string::npos) return true;
  return false;
}

bool AssembleDemoScripts(const std::string& sourceFolder, std::vector<DemoScript>& scripts, std::string& error) {
  std::vector<fs::path> sources;
  std::error_code listError;
  for (const auto& entry : fs::directory_iterator(sourceFolder, listError))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  if (listError || sources.empty()) {
    error = sourceFolder + ": no script sources";
    return false;
  }
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    std::string text;
    const bool read = VostGameSDK4th::Tools::ReadWholeFile(source, text);
    const std::string name = source.filename().string();
    if (NamesBlankedBackground(text) && !MayNameBlankedBackgrounds(name)) {
      error = source.string() + ": names a background blanked outside the pp_0x_00 scripts";
      return false;
    }
    std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
    VostGameSDK4th::Tools::TalkScriptError failure;
    if (!read || !VostGameSDK4th::Tools::AssembleTalkScript(text, records, failure)) {
      error = source.string() + ":" + std::to_string(failure.line) + ":" + std::to_string(failure.column) + ": " +
              (read ? failure.message : "cannot be read");
      return false;
    }
    // The game loads compiled scripts under their source names.
    scripts.push_back({"scr\\" + name, VostGameSDK4th::GameLibrary::WriteCompiledScript(records)});
  }
  return true;
}

void WriteDemoScripts(CDemoDataWriter& writer, const std::vector<DemoScript>& scripts) {
  for (const DemoScript& script : scripts) writer.WriteBytes(script.gamePath, script.bytes);
}

}  // namespace DemoData
