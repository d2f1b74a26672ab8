// The translators of the talk commands: one object per command code for the whole process, made
// from the command-code table, handed out by each talk manager's factory with that manager set.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sdk/base/app/GameAppBase.h"
#include "sdk/gamelibrary/talk/ScriptCommand.h"
#include "sdk/gamelibrary/talk/TalkCommandCode.h"

namespace VostGameSDK4th::GameLibrary {

class CConfigData;
class CTalkManager;

// What every command does first: the script tool hears the record's id and the id is marked
// read for the manager's script. Commands that act before that say so in _BeforePrologue.
class CTalkTranslatorBase : public IScriptTranslator, public Base::AppFrame::mediator<CTalkManager> {
 public:
  CTalkTranslatorBase() : mediator<CTalkManager>(nullptr) {}
  int Execute(ScriptCommand& command) final;
  // The common prologue; answers the files of the record that were not found (told in the log).
  std::vector<std::string> _OnExecute(const ScriptCommand& command);

 protected:
  virtual void _BeforePrologue(ScriptCommand&) {}
  virtual int _Run(ScriptCommand& command) = 0;
  CTalkManager& Manager() { return *GetOwner(); }
  // A picture the command could not load (`loaded` false): told once after it ran, with the
  // script and record, unless the prologue told it was not found; an empty name (a blanked
  // background) names none. Answers `loaded`.
  bool _Told(bool loaded, const std::string& file);

 private:
  void _Tell(const ScriptCommand& command, const std::string& file, const char* what);

  std::vector<std::string> m_Unloaded;
};

// A translator class by its command name.
struct TalkTranslatorMaker {
  const char* name;
  std::unique_ptr<CTalkTranslatorBase> (*make)();
};
template <class Translator>
std::unique_ptr<CTalkTranslatorBase> MakeTranslator() {
  return std::make_unique<Translator>();
}
// The translators of each command family.
std::span<const TalkTranslatorMaker> MessageCommandMakers();
std::span<const TalkTranslatorMaker> ImageCommandMakers();
std::span<const TalkTranslatorMaker> SoundCommandMakers();

class CTalkTranslatorCreator {
 public:
  // Built on first use, once per process; destroyed at exit.
  static CTalkTranslatorCreator* GetInstance();
  CTalkTranslatorCreator();
  CTalkTranslatorCreator(const CTalkTranslatorCreator&) = delete;
  CTalkTranslatorCreator& operator=(const CTalkTranslatorCreator&) = delete;
  // Null for a code without a command or outside 0..199.
  CTalkTranslatorBase* Get(int code) const;

 private:
  std::unique_ptr<CTalkTranslatorBase> m_Table[kTalkCommandCodeLimit];
};

class CTalkTranslatorFactory : public IScriptTranslatorFactory, public Base::AppFrame::mediator<CTalkManager> {
 public:
  explicit CTalkTranslatorFactory(CTalkManager* manager) : mediator<CTalkManager>(manager) {}
  // A code outside 0..199 runs as a comment.
  IScriptTranslator* Create(int code) override;
  // Translators live until the process ends.
  void Release(IScriptTranslator*) override {}
};

// Voice file names of the scripts.
// The part after the last folder separator ('\\' or '/').
std::string BareFileName(const std::string& path);
// The bare name of the path in the voice folders kok, miy, com and sis, the first that opens;
// false (and a trace line) when none does.
bool FindVoiceInFolders(const std::string& path, std::string& found);
// "voice\\.ogg" names no voice.
bool IsNoVoice(const std::string& file);
// "voice\\" in front and ".ogg" behind, where they are missing.
std::string WithVoicePrefixAndSuffix(std::string file);

// The files the record names (kTalkCommandFiles) that cannot be opened, named and looked for as
// its command does with that configuration (the screen's width, the event pictures' variant);
// empty names are not files.
std::vector<std::string> MissingScriptFiles(const ScriptCommand& command, const CConfigData& config);

}  // namespace VostGameSDK4th::GameLibrary
