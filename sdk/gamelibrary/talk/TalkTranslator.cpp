/*
 * Turns script records into actions: for a command code it finds the translator whose _Run carries
 * the command out and tells by its result how the script goes on. CTalkTranslatorCreator builds
 * the translators from three families of makers, and CTalkTranslatorFactory hands these shared
 * objects out. Execute wraps _Run with the read mark and the log of files that are absent or do
 * not load. The message family is defined here, next to the voice path rules that it shares with
 * the search for missing files.
 */
#include "sdk/gamelibrary/talk/TalkTranslator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/debug/HeldTraces.h"
#include "sdk/base/file/File.h"
#include "sdk/base/file/MissingFileLog.h"
#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"
#include "sdk/gamelibrary/talk/TalkImageCommands.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"
#include "sdk/graphics3d/transition/Trans3DFade.h"

namespace VostGameSDK4th::GameLibrary {

// --- the framework ---

int CTalkTranslatorBase::Execute(ScriptCommand& command) {
  _BeforePrologue(command);
  // The files are looked up before _Run, because a translator may rewrite the record's arguments,
  // as ShowMsg does with the voice name.
  const std::vector<std::string> missing = _OnExecute(command);
  // The layers' traces of a picture that did not load would say it again, without the place.
  Base::Auxiliary::CHeldTraces traces;
  // Translators are reused from one record to the next, so the list must start empty.
  m_Unloaded.clear();
  const int result = _Run(command);
  if (!m_Unloaded.empty()) traces.Drop();
  for (const std::string& file : m_Unloaded)
    if (std::find(missing.begin(), missing.end(), file) == missing.end()) _Tell(command, file, "cannot be loaded");
  return result;
}

std::vector<std::string> CTalkTranslatorBase::_OnExecute(const ScriptCommand& command) {
  CScriptToolHelper::GetInstance()->SetCommandId(int32_t(command.id));
  Manager().GetConfig()->GetReadChecker().SetRead(Manager().GetScriptFileName(), command.id);
  // A misspelt name plays on without its picture or sound: the log tells the script's writer.
  std::vector<std::string> missing = MissingScriptFiles(command, *Manager().GetConfig());
  for (const std::string& file : missing) {
    _Tell(command, file, "not found");
    Base::File::MarkMissingTold(file);
  }
  return missing;
}

// Hands the load's result straight through, so a translator can wrap its load call in it. A failed
// name is noted once and an empty one never; Execute reports the list after _Run.
bool CTalkTranslatorBase::_Told(bool loaded, const std::string& file) {
  if (!loaded && !file.empty() && std::find(m_Unloaded.begin(), m_Unloaded.end(), file) == m_Unloaded.end())
    m_Unloaded.push_back(file);
  return loaded;
}

void CTalkTranslatorBase::_Tell(const ScriptCommand& command, const std::string& file, const char* what) {
  DebugLog("%s: record %u (%s): %s %s", Manager().GetScriptFileName().c_str(), unsigned(command.id),
           command.text.c_str(), file.c_str(), what);
}

CTalkTranslatorCreator* CTalkTranslatorCreator::GetInstance() {
  return Base::Thread::StaticInstance<CTalkTranslatorCreator>::Get();
}

// Matches codes to makers by name, letter for letter. The search does not stop at a hit, so of two
// makers with one name the last would stay in the table. A code without a maker stays null and is
// logged.
CTalkTranslatorCreator::CTalkTranslatorCreator() {
  const std::span<const TalkTranslatorMaker> families[] = {MessageCommandMakers(), ImageCommandMakers(),
                                                           SoundCommandMakers()};
  for (const TalkCommandCode& entry : kTalkCommandCodes) {
    for (const auto& family : families)
      for (const TalkTranslatorMaker& maker : family)
        if (std::strcmp(maker.name, entry.name) == 0) m_Table[entry.code] = maker.make();
    if (!m_Table[entry.code]) DebugLog("CTalkTranslatorCreator: no translator for %s", entry.name);
  }
}

CTalkTranslatorBase* CTalkTranslatorCreator::Get(int code) const {
  return code >= 0 && code < kTalkCommandCodeLimit ? m_Table[code].get() : nullptr;
}

// A code outside the table is run as code 0, while a code inside it that has no translator gives
// null. The table keeps ownership, and the owner is set on each call because the object is shared.
IScriptTranslator* CTalkTranslatorFactory::Create(int code) {
  if (code < 0 || code >= kTalkCommandCodeLimit) code = 0;
  CTalkTranslatorBase* translator = CTalkTranslatorCreator::GetInstance()->Get(code);
  if (translator) translator->SetOwner(GetOwner());
  return translator;
}

// --- voices ---

namespace {

constexpr char kVoicePrefix[] = "voice\\";
constexpr size_t kVoicePrefixLength = 6;
constexpr char kVoiceSuffix[] = ".ogg";
constexpr size_t kVoiceSuffixLength = 4;
// This is what WithVoicePrefixAndSuffix makes of an empty name: the prefix and the suffix with
// nothing between.
constexpr char kNoVoice[] = "voice\\.ogg";

bool Opens(const std::string& file) {
  Base::File::CFile probe;
  return !file.empty() && probe.Load(file) == 1;
}

}  // namespace

std::string BareFileName(const std::string& path) {
  const size_t separator = FindLastSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The folders are tried in the order listed and the first hit wins, so a name present in two of
// them resolves to the earlier one. The found argument is written only on success.
bool FindVoiceInFolders(const std::string& path, std::string& found) {
  static const char* const kFolders[] = {"voice/kok/", "voice/miy/", "voice/com/", "voice/sis/"};
  const std::string bare = BareFileName(path);
  for (const char* folder : kFolders)
    if (Opens(folder + bare)) {
      found = folder + bare;
      return true;
    }
  DebugTrace("VoiceFile NotFind : %s , %s", path.c_str(), bare.c_str());
  return false;
}

bool IsNoVoice(const std::string& file) { return file == kNoVoice; }

// Adds only what is absent: "a01" becomes "voice\a01.ogg", and that result passes through
// unchanged. The match is exact, so "voice/a01" with a slash gets the prefix as well.
std::string WithVoicePrefixAndSuffix(std::string file) {
  if (file.compare(0, kVoicePrefixLength, kVoicePrefix) != 0) file = kVoicePrefix + file;
  if (file.size() < kVoiceSuffixLength || file.compare(file.size() - kVoiceSuffixLength, kVoiceSuffixLength, kVoiceSuffix) != 0)
    file += kVoiceSuffix;
  return file;
}

namespace {

// The voice path ShowMsg takes: the prefix and suffix added, then the file itself, the file
// without its prefix, or the same name in the voice folders; the built path when none opens.
std::string ResolveMessageVoice(const std::string& voice) {
  if (voice.empty() || IsNoVoice(voice)) return {};
  const std::string path = WithVoicePrefixAndSuffix(voice);
  if (Opens(path)) return path;
  const std::string unprefixed = path.substr(kVoicePrefixLength);
  if (Opens(unprefixed)) return unprefixed;
  std::string found;
  return FindVoiceInFolders(path, found) ? found : path;
}

// The file the command loads for the name in its record; empty when it loads none.
std::string LoadedName(const ScriptCommand& command, const std::string& name, TalkFileKind kind,
                       const CConfigData& config) {
  switch (kind) {
    case TalkFileKind::kEventPicture: return EventPictureVariant(name, config.ConfigData[CONFIG_CG_VARIANT]);
    case TalkFileKind::kRulePicture:
      // A rule picture counts only for the bitmap fade; with another transition the name in the
      // record is not checked.
      if (command.intArgs[0] != Base::Graphics::Graphics3D::Trans_BitmapFade) return {};
      return RuleImageName(name, config.m_ScreenWidth);
    default: return name;
  }
}

// Whether the file opens where its command looks for it.
bool Found(const std::string& file, TalkFileKind kind) {
  std::string other;
  switch (kind) {
    case TalkFileKind::kFile:
    case TalkFileKind::kEventPicture:
    case TalkFileKind::kRulePicture: return Opens(file);
    case TalkFileKind::kMovie:
      other = file;
      // "op.wmv" is also accepted as "op", so a movie stored without the extension does not count
      // as missing.
      if (const size_t at = other.find(".wmv"); at != std::string::npos) other.erase(at, 4);
      return Opens(file) || Opens(other);
    case TalkFileKind::kVoice: return Opens(file) || FindVoiceInFolders(file, other);
    case TalkFileKind::kMessageVoice: return IsNoVoice(file) || Opens(ResolveMessageVoice(file));
  }
  return true;
}

}  // namespace

// The loop allows a command several entries in kTalkCommandFiles, one for each argument slot it
// uses. The result carries the names from LoadedName, such as a picture's variant, and Execute
// compares the failed names with them.
std::vector<std::string> MissingScriptFiles(const ScriptCommand& command, const CConfigData& config) {
  std::vector<std::string> missing;
  for (const TalkCommandFile& entry : kTalkCommandFiles) {
    if (entry.code != command.code || command.strArgs[entry.slot].empty()) continue;
    const std::string file = LoadedName(command, command.strArgs[entry.slot], entry.kind, config);
    if (!file.empty() && !Found(file, entry.kind)) missing.push_back(file);
  }
  return missing;
}

namespace {

// ShowMsg and PushMessageLog keep name, text and voice in the same argument places. The voice type
// comes from the voice name as it stands, so a caller that changes strArgs[2] must do so first.
MSG_INFO MessageOf(const ScriptCommand& command, const CConfigData& config) {
  MSG_INFO info;
  info.m_VoiceType = config.GetVoiceType(command.strArgs[2]);
  info.m_Name = command.strArgs[0];
  info.m_Text = command.strArgs[1];
  info.m_VoiceFile = command.strArgs[2];
  info.m_VoiceVolume = command.intArgs[0];
  info.m_VoicePan = command.intArgs[1];
  return info;
}

// --- message commands ---

class CTransComment final : public CTalkTranslatorBase {
  // Does nothing and lets the script run on; the two hide commands below are the same type, so
  // they do nothing either.
  int _Run(ScriptCommand&) override { return kScriptContinue; }
};
using CTransHideBalloon = CTransComment;
using CTransHideAllBalloon = CTransComment;

class CTransShowBalloon final : public CTalkTranslatorBase {
  int _Run(ScriptCommand&) override { return kScriptYield; }
};

class CTransWait final : public CTalkTranslatorBase {
  int _Run(ScriptCommand& c) override {
    const int* a = c.intArgs;
    Manager().SetWait(a[1] != 0, Manager().FramesFromMs(a[0]) + 2, a[2] != 0, a[3] != 0, a[4] != 0);
    return kScriptYield;
  }
};

class CTransShowMsgWindow final : public CTalkTranslatorBase {
  int _Run(ScriptCommand&) override {
    Manager().ShowMsgWindow();
    return kScriptYield;
  }
};

class CTransHideMsgWindow final : public CTalkTranslatorBase {
  int _Run(ScriptCommand&) override {
    Manager().HideMsgWindow();
    return kScriptYield;
  }
};

class CTransShowMsg final : public CTalkTranslatorBase {
  int _Run(ScriptCommand& c) override {
    CTalkManager& manager = Manager();
    c.strArgs[2] = ResolveMessageVoice(c.strArgs[2]);
    if (!manager.SetMessage(MessageOf(c, *manager.GetConfig()))) {
      DebugTrace("SetString()に失敗しました。\n");
      return kScriptYield;
    }
    manager.ShowMessage();
    if (manager.GetConfig()->ConfigData[CONFIG_MESSAGE_SPEED] == 100 || manager.IsSkip()) {
      manager.GetMessageManager().CompleteMessage();
      manager.windowVisible = true;
    }
    return kScriptYield;
  }
};

class CTransPushMessageLog final : public CTalkTranslatorBase {
  int _Run(ScriptCommand& c) override {
    if (IsNoVoice(c.strArgs[2])) c.strArgs[2].clear();
    const MSG_INFO info = MessageOf(c, *Manager().GetConfig());
    CTalkMessageManager& messages = Manager().GetMessageManager();
    messages.GetLogTask().PushEntry(info);
    messages.GetData().PushLog(info);
    return kScriptContinue;
  }
};

class CTransFlushCmd final : public CTalkTranslatorBase {
  int _Run(ScriptCommand& c) override {
    namespace G3D = Base::Graphics::Graphics3D;
    CTalkManager& manager = Manager();
    const int* a = c.intArgs;
    const int hold = manager.FramesFromMs(a[0]);
    int wait;
    if (a[4] == 0 && a[6] == 0) {
      // Packs alpha, red, green and blue into one word: 255, 128, 0 becomes 0xFFFF8000. Only the
      // low 8 bits of each part count, so 256 gives 0.
      G3D::FlushColorData.Color = 0xFF000000u | (uint32_t(a[1] & 0xFF) << 16) | (uint32_t(a[2] & 0xFF) << 8) |
                                  uint32_t(a[3] & 0xFF);
      manager.StartTrans(G3D::Trans_Flush, hold);
      // The wait is worked out from 120 ms more than the hold, 620 for 500. Adding as unsigned
      // avoids signed overflow, which would be undefined for a wild script value.
      wait = manager.ScaleByEffectSpeed(manager.FramesFromMs(int(uint32_t(a[0]) + 120u)));
    } else {
      G3D::FlushColorData.Red = a[1], G3D::FlushColorData.Green = a[2], G3D::FlushColorData.Blue = a[3];
      // Here -1 marks a fade that is left out, and it adds nothing to the total: hold 10 with
      // fade-out 5 and no fade-in makes 15 frames.
      const int fadeOut = a[4] != 0 ? manager.FramesFromMs(a[5]) : -1;
      const int fadeIn = a[6] != 0 ? manager.FramesFromMs(a[7]) : -1;
      const int total = hold + (fadeOut >= 0 ? fadeOut : 0) + (fadeIn >= 0 ? fadeIn : 0);
      manager.StartFlash(total, fadeOut, hold, fadeIn);
      wait = manager.ScaleByEffectSpeed(total);
    }
    manager.SetPlainWait(wait);
    return kScriptYield;
  }
};

class CTransIsPlayView final : public CTalkTranslatorBase {
  int _Run(ScriptCommand& c) override {
    // The branch is taken only in the play view: Seek goes to the first branch id, and
    // kScriptJumped reports the jump. Otherwise the script simply continues.
    if (!Manager().IsPlayView()) return kScriptContinue;
    Manager().GetCommandControl().Seek(int(c.branchIds[0]));
    return kScriptJumped;
  }
};

// The names must equal those in kTalkCommandCodes, or the command ends up without a translator.
constexpr TalkTranslatorMaker kMessageMakers[] = {
    {"Comment", MakeTranslator<CTransComment>},
    {"Wait", MakeTranslator<CTransWait>},
    {"ShowMsgWindow", MakeTranslator<CTransShowMsgWindow>},
    {"HideMsgWindow", MakeTranslator<CTransHideMsgWindow>},
    {"ShowMsg", MakeTranslator<CTransShowMsg>},
    {"ShowBalloon", MakeTranslator<CTransShowBalloon>},
    {"HideBalloon", MakeTranslator<CTransHideBalloon>},
    {"HideAllBalloon", MakeTranslator<CTransHideAllBalloon>},
    {"PushMessageLog", MakeTranslator<CTransPushMessageLog>},
    {"FlushCmd", MakeTranslator<CTransFlushCmd>},
    {"IsPlayView", MakeTranslator<CTransIsPlayView>},
};

}  // namespace

std::span<const TalkTranslatorMaker> MessageCommandMakers() { return kMessageMakers; }

}  // namespace VostGameSDK4th::GameLibrary
