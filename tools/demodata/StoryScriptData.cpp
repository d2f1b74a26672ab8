// Every script the story route plays, as a short scene that shows its own name: the room, the
// character of the glasses content coming in, and two voiced lines.
#include "tools/demodata/DemoData.h"

#include "game/scene/StoryRoute.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/talkscript/TalkScriptText.h"

namespace DemoData {

namespace {

// The scene's name: the file name between "VELM_" (or the folder) and ".txt".
std::string SceneName(const std::string& file) {
  std::string name = file.substr(file.find_last_of('\\') + 1);
  if (name.rfind("VELM_", 0) == 0) name.erase(0, 5);
  return name.substr(0, name.rfind('.'));
}

// A path as a quoted string of the assembler: each backslash doubled.
std::string Escaped(const std::string& path) {
  std::string text;
  for (char c : path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return text;
}

// The assembler reads UTF-8: the speakers' names are written as its bytes.
std::string SceneSource(const std::string& name) {
  return "LoadBg s0=\"bg\\\\bg_010_000.bmp\"\n"
         "LoadSc i0=0 i3=110 s0=\"" + Escaped(kGlassesCharacter) + "\"\n"
         "UpdateCg i0=1 i1=300\n"
         "Wait i0=300\n"
         "ShowMsgWindow\n"
         "ShowMsg s0=\"\xE3\x83\x9F\xE3\x83\x8A\xE3\x83\x88\" s1=\"" + name + "\" s2=\"kok_0001\" i0=100\n"
         "ShowMsg s0=\"\xE3\x82\xAB\xE3\x82\xA4\" s1=\"" + name + " -- next.\" s2=\"miy_0001\" i0=100\n"
         "HideMsgWindow\n";
}

}  // namespace

void WriteStoryScriptData(CDemoDataWriter& w) {
  // How dark the glasses view makes the screen around its clear square.
  w.SetKey("GlassesBlackAlpha", 160);
  for (const std::string& file : Velmora::CStoryRoute::ScriptFiles()) {
    std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
    VostGameSDK4th::Tools::TalkScriptError error;
    if (!VostGameSDK4th::Tools::AssembleTalkScript(SceneSource(SceneName(file)), records, error)) {
      w.WriteFile(file, [](const std::string&) { return false; });
      continue;
    }
    w.WriteBytes(file, VostGameSDK4th::GameLibrary::WriteCompiledScript(records));
  }
}

}  // namespace DemoData
