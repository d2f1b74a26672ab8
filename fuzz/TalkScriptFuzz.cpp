// A compiled talk script from anywhere. The reader refuses it or reads no more records than its
// bytes can hold; what it reads writes, disassembles and assembles back to the same bytes; the
// command control loads the same bytes from a file exactly when the reader does, and runs them
// for a few calls, each of which must end.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/ScratchPath.h"
#include "platform/win32/kernel/Paths.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/ScriptCommandControl.h"
#include "sdk/gamelibrary/talk/TalkCommandCode.h"
#include "tools/talkscript/TalkScriptText.h"

using namespace VostGameSDK4th;
using GameLibrary::ScriptCommand;

namespace {

// Answers what the record's i0 says (one of 0, 1, 2, 4); with i1 odd it jumps to b0 first.
class Translators : public GameLibrary::IScriptTranslatorFactory, public GameLibrary::IScriptTranslator {
 public:
  explicit Translators(GameLibrary::CScriptCommandControl* control) : m_Control(control) {}
  GameLibrary::IScriptTranslator* Create(int code) override {
    return GameLibrary::GetTalkCommandName(code) ? this : nullptr;
  }
  void Release(GameLibrary::IScriptTranslator*) override {}
  void SetControl(GameLibrary::CScriptCommandControl* control) { m_Control = control; }
  int Execute(ScriptCommand& command) override {
    static const int kResults[] = {0, 1, 2, 4};
    if (command.intArgs[1] & 1) m_Control->Seek(static_cast<int>(command.branchIds[0]));
    return kResults[command.intArgs[0] & 3];
  }

 private:
  GameLibrary::CScriptCommandControl* m_Control;
};

void CheckRoundTrips(const std::vector<ScriptCommand>& records, size_t size) {
  if (records.size() > size / GameLibrary::kCompiledRecordFixedSize) std::abort();
  const std::vector<uint8_t> bytes = GameLibrary::WriteCompiledScript(records);
  std::vector<ScriptCommand> again;
  if (!GameLibrary::ReadCompiledScript(bytes.data(), bytes.size(), again) || again != records) std::abort();
  std::vector<ScriptCommand> assembled;
  Tools::TalkScriptError error;
  if (!Tools::AssembleTalkScript(Tools::DisassembleTalkScript(records), assembled, error)) std::abort();
  if (GameLibrary::WriteCompiledScript(assembled) != bytes) std::abort();
}

const std::string& ScratchFile() {
  static const std::string path = fuzzing::ScratchPath("talkscript-scratch", ".bin");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ScriptCommand> records;
  const bool read = GameLibrary::ReadCompiledScript(data, size, records);
  if (read) CheckRoundTrips(records, size);

  std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Translators translators(nullptr);
  GameLibrary::CScriptCommandControl control(&translators);
  translators.SetControl(&control);
  if (control.Load(vost::kernel::WindowsPathOf(ScratchFile())) != read) std::abort();
  int id = 0;
  for (int call = 0; call < 2; ++call) control.Execute(id);
  return 0;
}
