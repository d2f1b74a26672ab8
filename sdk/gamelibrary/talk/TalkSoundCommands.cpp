// The talk commands that play and stop music, effects and voices, and start and stop the
// screen effects.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/ScriptReader.h"
#include "sdk/gamelibrary/talk/TalkImageCommands.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "sdk/graphics2d/image/ImageFile.h"

namespace VostGameSDK4th::GameLibrary {

namespace {

// Each effect has its own layer number, so that several can be up at once and each End command
// removes just its own. Begin and End must use the same constant.
constexpr int kNoiseLayer = 10000, kFogLayer = 9999, kSandLayer = 9998, kRainLayer = 9997, kHeavyRainLayer = 9996;

// Script voice channels count from 0; the voice groups' from 1. Past the last int stays refused.
int VoiceChannel(int scriptChannel) { return scriptChannel < INT_MAX ? scriptChannel + 1 : -1; }
// Any value but 0 picks the sub group, here and in VoiceGroup.
int SeGroup(int alternate) { return alternate != 0 ? kTalkSoundSubSe : kTalkSoundSe; }
int VoiceGroup(int alternate) { return alternate != 0 ? kTalkSoundSubVoice : kTalkSoundVoice; }

// Only tests whether the file opens; the picture is local and goes away on return.
bool OpensAsPicture(const std::string& file) {
  Base::Graphics::Graphics2D::CImageFile picture;
  return picture.Open(file);
}

// Common base of the commands here. The play commands share one slot layout: 0 channel, 1 volume,
// 2 pan, 3 a value handed to Play, and for effects and voices 4 the count and 5 the choice of
// group.
class CSoundTranslator : public CTalkTranslatorBase {
 protected:
  CTalkSoundManager& Sound() { return Manager().GetSoundManager(); }
  CTalkCgImageManager& Cg() { return Manager().GetCgManager(); }
  CConfigData& Config() { return *Manager().GetConfig(); }
  // Load, volume, pan and play of one channel.
  void Start(int group, int channel, const std::string& file, const int* a, int count) {
    // The load's answer is not looked at; volume, pan and play follow in either case.
    Sound().Load(group, channel, file);
    StartLoaded(group, channel, a, count);
  }
  // Split from Start so that PlayVoice can try a second file before the channel is set up. The
  // channel comes as its own argument, not from a[0], because voice channels are shifted by one.
  void StartLoaded(int group, int channel, const int* a, int count) {
    Sound().SetVolume(group, channel, a[1]);
    Sound().SetPan(group, channel, a[2]);
    Sound().Play(group, channel, count, a[3], 0.0);
  }
};

// A command of one call on the sound manager, made from its slots.
template <void (*Act)(CTalkManager&, const int*)>
class CSoundCall : public CSoundTranslator {
  // Act is fixed at compile time, so each function in the table below gets a translator class of
  // its own without further code. The script always goes on at once.
  int _Run(ScriptCommand& c) override {
    Act(Manager(), c.intArgs);
    return kScriptContinue;
  }
};

// --- music, effects and voices ---

class CTransPlayBGM final : public CSoundTranslator {
  int _Run(ScriptCommand& c) override {
    Config().SetSoundViewed(c.strArgs[0]);
    // Music passes a fixed count of 0 and does not read slot 4.
    Start(kTalkSoundBgm, c.intArgs[0], c.strArgs[0], c.intArgs, 0);
    Config().SetSoundViewed(c.strArgs[0]);
    return kScriptContinue;
  }
};

class CTransPlaySE final : public CSoundTranslator {
  int _Run(ScriptCommand& c) override {
    Config().SetSoundViewed(c.strArgs[0]);
    Start(SeGroup(c.intArgs[5]), c.intArgs[0], c.strArgs[0], c.intArgs, c.intArgs[4]);
    return kScriptContinue;
  }
};

class CTransPlayVoice final : public CSoundTranslator {
  int _Run(ScriptCommand& c) override {
    // A running multi voice is stopped first, so that it does not go on beside the new voice.
    Manager().StopMultiVoice();
    const int group = VoiceGroup(c.intArgs[5]), channel = VoiceChannel(c.intArgs[0]);
    // A reference into the command: when the search below finds another file, the command's own
    // text changes with it.
    std::string& file = c.strArgs[0];
    Config().SetSoundViewed(file);
    // If the name does not load as written, the voice folders are searched and the load is tried
    // once more, with the found name or else the same one. The name used for that second try is
    // marked as viewed too.
    if (!Sound().Load(group, channel, file)) {
      std::string found;
      if (FindVoiceInFolders(file, found)) file = found;
      Config().SetSoundViewed(file);
      Sound().Load(group, channel, file);
    }
    StartLoaded(group, channel, c.intArgs, c.intArgs[4]);
    return kScriptContinue;
  }
};

// The first token of each line of the list, as voice paths; the names past the limit are logged.
std::vector<std::string> MultiVoiceNames(const std::string& list) {
  Base::File::CScriptReader reader;
  std::vector<std::string> names;
  // The list is text in memory, not a file, so it is copied into the reader's buffer to be split
  // by the same line rules as a script.
  if (!reader._SetBuffer(unsigned(list.size()))) return names;
  std::memcpy(reader.m_pBuffer, list.data(), list.size());
  std::string token[1];
  while (reader.ReadLine(token, 1)) {
    if (token[0].empty() || IsNoVoice(token[0])) continue;
    // Checked after blank and no-voice lines are dropped, so those take no place. The loop goes on
    // past the limit so that every name left out is logged.
    if (names.size() == CTalkManager::kMultiVoiceLimit) {
      DebugLog("MultiPlayVoice: more than %d voices, %s left out", CTalkManager::kMultiVoiceLimit, token[0].c_str());
      continue;
    }
    names.push_back(WithVoicePrefixAndSuffix(token[0]));
  }
  return names;
}

class CTransMultiPlayVoice final : public CSoundTranslator {
  int _Run(ScriptCommand& c) override {
    // The names live only until _Run returns. A list without usable lines still goes on, with a
    // count of 0.
    const std::vector<std::string> names = MultiVoiceNames(c.strArgs[0]);
    Sound().SetVolume(kTalkSoundSe, c.intArgs[0], c.intArgs[1]);
    Manager().SetMultiVoice(int(names.size()), names.data());
    Manager().PlayMultiVoice(c.intArgs[1], c.intArgs[2]);
    return kScriptContinue;
  }
};

// In the stop commands slot 0 is the channel and slot 1 the fade. The StopAll forms leave slot 0
// unread but keep the fade in slot 1.
void StopBgm(CTalkManager& m, const int* a) { m.GetSoundManager().Stop(kTalkSoundBgm, a[0], a[1]); }
void StopAllBgm(CTalkManager& m, const int* a) { m.GetSoundManager().StopAll(kTalkSoundBgm, a[1]); }
void SetBgmVolume(CTalkManager& m, const int* a) { m.GetSoundManager().ChangeVolume(kTalkSoundBgm, a[0], a[1], a[2]); }
void SetBgmPan(CTalkManager& m, const int* a) { m.GetSoundManager().ChangePan(kTalkSoundBgm, a[0], a[1], a[2]); }
void StopSe(CTalkManager& m, const int* a) { m.GetSoundManager().Stop(SeGroup(a[2]), a[0], a[1]); }
// No slot picks a group here, so both effect groups are stopped.
void StopAllSe(CTalkManager& m, const int* a) {
  m.GetSoundManager().StopAll(kTalkSoundSe, a[1]);
  m.GetSoundManager().StopAll(kTalkSoundSubSe, a[1]);
}
// The group choice sits after the command's other values, so its slot differs: 3 here and for pan,
// 2 for StopSE, 5 for PlaySE.
void SetSeVolume(CTalkManager& m, const int* a) { m.GetSoundManager().ChangeVolume(SeGroup(a[3]), a[0], a[1], a[2]); }
void SetSePan(CTalkManager& m, const int* a) { m.GetSoundManager().ChangePan(SeGroup(a[3]), a[0], a[1], a[2]); }
void StopAllSound(CTalkManager& m, const int* a) {
  // The multi voice is not reached through the groups alone and is stopped by a call of its own.
  for (int group = 0; group < CTalkSoundManager::kGroupCount; ++group) m.GetSoundManager().StopAll(group, a[1]);
  m.StopMultiVoice();
}
void StopVoice(CTalkManager& m, const int* a) {
  // The multi voice stops whichever channel the script names.
  m.StopMultiVoice();
  m.GetSoundManager().Stop(VoiceGroup(a[2]), VoiceChannel(a[0]), a[1]);
}
void StopAllVoice(CTalkManager& m, const int* a) {
  m.StopMultiVoice();
  // The fade is one longer than the script's: 0 becomes 1 and 500 becomes 501. INT_MAX stays as it
  // is, since adding 1 would overflow.
  const int fade = a[1] < INT_MAX ? a[1] + 1 : a[1];
  m.GetSoundManager().StopAll(kTalkSoundVoice, fade);
  m.GetSoundManager().StopAll(kTalkSoundSubVoice, fade);
}
void SetVoiceVolume(CTalkManager& m, const int* a) {
  m.GetSoundManager().ChangeVolume(VoiceGroup(a[3]), VoiceChannel(a[0]), a[1], a[2]);
}
void SetVoicePan(CTalkManager& m, const int* a) {
  m.GetSoundManager().ChangePan(VoiceGroup(a[3]), VoiceChannel(a[0]), a[1], a[2]);
}
// For commands that scripts may name but that do nothing: MultiPlayBGM, MultiPlaySE and BeginFog.
// Their rows keep the names known.
void Nothing(CTalkManager&, const int*) {}

// --- screen effects ---

void BeginNoise(CTalkManager& m, const int*) {
  m.GetCgManager().LoadImageNoise(kNoiseLayer, false, m.GetConfig()->m_ScreenWidth, m.GetConfig()->m_ScreenHeight);
}
// Slots 0 and 1 change places in the call, here and in both rain commands.
void BeginSand(CTalkManager& m, const int* a) { m.GetCgManager().LoadImageSand(kSandLayer, false, a[1], a[0], a[2]); }
void BeginRain(CTalkManager& m, const int* a) { m.GetCgManager().LoadImageRain(kRainLayer, false, a[1], a[0], a[2]); }
void BeginRainEx(CTalkManager& m, const int* a) {
  m.GetCgManager().LoadImageRainEx(kHeavyRainLayer, false, a[1], a[0], a[2], a[3], a[4]);
}
void EndShake(CTalkManager& m, const int*) { m.GetCgManager().EndShake(true); }
void BeginMotionBlur(CTalkManager& m, const int* a) { m.GetCgManager().SetMotionBlur(a[0]); }
void EndMotionBlur(CTalkManager& m, const int* a) { m.GetCgManager().FadeMotionBlur(a[0]); }
void Zangeki(CTalkManager& m, const int* a) {
  // Slots 2 and 3 are not read.
  m.GetCgManager().LoadImageZangeki(a[0], a[1], a[4]);
  m.GetCgManager().StartTrans(1, m.ScaleByEffectSpeed(20));
}
void BeginWave(CTalkManager& m, const int* a) {
  // The layer and its companion get the same wave, so that the two move alike. The wave is
  // switched on last, when speed, pitch and amplitude are already set.
  for (int id : {a[0], a[0] + kCompanionLayerOffset}) {
    CTalkCgImageManager& cg = m.GetCgManager();
    cg.SetWaveSpeed(id, a[1]);
    cg.SetWavePitch(id, a[2]);
    cg.SetWaveAmplitude(id, a[3]);
    cg.SetWave(id, true);
  }
}
void EndWave(CTalkManager& m, const int* a) {
  // Must name the same pair of layers as BeginWave. Only the switch is turned off; the three wave
  // values are not touched.
  m.GetCgManager().SetWave(a[0], false);
  m.GetCgManager().SetWave(a[0] + kCompanionLayerOffset, false);
}

// An End command: the layers leave the next picture.
template <int... Ids>
void DeleteLayers(CTalkManager& m, const int*) {
  // The layer numbers come from the table row: EndFog, for one, deletes 9999 and then 111.
  for (int id : {Ids...}) m.GetCgManager().DeleteImage(id, false);
}
// Particles are loaded on a layer the script chooses, so the script must give the same number to
// end them.
void DeleteArgumentLayer(CTalkManager& m, const int* a) { m.GetCgManager().DeleteImage(a[0], false); }

class CTransBeginNoise2 final : public CSoundTranslator {
  int _Run(ScriptCommand& c) override {
    // The load's answer goes to _Told together with the file name; the script continues either
    // way.
    _Told(Cg().LoadImageNoiseEx(kNoiseLayer, false, c.strArgs[0], Config().m_ScreenWidth, Config().m_ScreenHeight),
          c.strArgs[0]);
    return kScriptContinue;
  }
};

class CTransBeginShake final : public CSoundTranslator {
  int _Run(ScriptCommand& c) override {
    const int kind = c.intArgs[0];
    // A shake still running is ended before the next, also when the new one is left out: while
    // skipping, kind 5 ends the old shake and starts none, but kind 3 starts as usual.
    Cg().EndShake(false);
    // The strong shakes are left out while skipping.
    if (!(Manager().IsSkip() && kind >= 4 && kind <= 6)) Cg().BeginShake(kind);
    return kScriptContinue;
  }
};

class CTransIsZangekiWait final : public CSoundTranslator {
  int _Run(ScriptCommand&) override {
    // The wait is set before yielding, so it is already in place when the script gives up its
    // turn.
    Manager().SetCutInWait();
    return kScriptYield;
  }
};

class CTransBeginParticle1 final : public CSoundTranslator {
  int _Run(ScriptCommand& c) override {
    const int* a = c.intArgs;
    ParticleInitializeInfo info;
    for (int i = 0; i < 5; ++i) info.m_ImageFile[i] = c.strArgs[i];
    // Scripts have whole numbers only, so both factors are given in thousandths: 1500 becomes 1.5.
    info.m_SpeedFactor = float(a[2]) / 1000.0f;
    info.m_SwayFactor = float(a[7]) / 1000.0f;
    info.m_Direction = a[8];
    info.m_WindowWidth = a[9];
    info.m_Amount = a[3];
    info.m_EmitterX = float(a[4]);
    info.m_EmitterY = float(a[5]);
    // One answer for the five pictures: each that does not open as a picture is told by name.
    if (!Cg().LoadImageParticle1(a[0], false, a[1], info))
      for (const std::string& file : info.m_ImageFile)
        if (!file.empty()) _Told(OpensAsPicture(file), file);
    // Brightness and the end of the in-motion are set after the load, on the layer just filled.
    Cg().SetBright(a[0], 255);
    Cg().EndInMotion(a[0]);
    return kScriptContinue;
  }
};

class CTransBeginMovie final : public CSoundTranslator {
  // The traces say that the movie is about to be loaded and, at the end of _Run, that it has been.
  // The second also appears when the load was passed over or failed, but not for an empty name.
  void _BeforePrologue(ScriptCommand&) override { DebugTrace("ムービーをよみこみにいくよ"); }
  int _Run(ScriptCommand& c) override {
    const std::string& file = c.strArgs[0];
    if (file.empty()) return kScriptContinue;
    // A movie that already has a request is not loaded a second time.
    if (Cg().HasNoMovieRequest(file)) {
      const int id = CTalkCgImageManager::kMovieLayerId;
      if (!Cg().LoadImageMovie(id, false, file, c.intArgs[9])) {
        // A failed name is tried again without its ending: "op.wmv" becomes "op". The match is
        // case-sensitive, and a name without ".wmv" gets no second try. The copy leaves the
        // command's text unchanged.
        std::string retry = file;
        const size_t at = retry.find(".wmv");
        if (at != std::string::npos) Cg().LoadImageMovie(id, false, retry.erase(at, 4), c.intArgs[9]);
      }
      Cg().EndInMotion(id);
    }
    DebugTrace("ムービーをよみこんだよ");
    return kScriptContinue;
  }
};

class CTransEndMovie final : public CSoundTranslator {
  void _BeforePrologue(ScriptCommand&) override { DebugTrace("ムービーをさくじょするよ"); }
  int _Run(ScriptCommand& c) override {
    // The layer comes from slot 0, while BeginMovie loads on the fixed kMovieLayerId.
    Cg().DeleteImage(c.intArgs[0], false);
    DebugTrace("ムービーをさくじょしたよ");
    return kScriptContinue;
  }
};

// Ties each script command name to the maker of its translator; a new command needs a row here to
// be found. Plain calls go through CSoundCall, and commands that need texts or more steps have
// their own class.
constexpr TalkTranslatorMaker kSoundMakers[] = {
    {"PlayBGM", MakeTranslator<CTransPlayBGM>},
    {"StopBGM", MakeTranslator<CSoundCall<StopBgm>>},
    {"StopAllBGM", MakeTranslator<CSoundCall<StopAllBgm>>},
    {"SetBGMVolume", MakeTranslator<CSoundCall<SetBgmVolume>>},
    {"SetBGMPan", MakeTranslator<CSoundCall<SetBgmPan>>},
    {"PlaySE", MakeTranslator<CTransPlaySE>},
    {"StopSE", MakeTranslator<CSoundCall<StopSe>>},
    {"StopAllSE", MakeTranslator<CSoundCall<StopAllSe>>},
    {"SetSEVolume", MakeTranslator<CSoundCall<SetSeVolume>>},
    {"SetSEPan", MakeTranslator<CSoundCall<SetSePan>>},
    {"StopAllSound", MakeTranslator<CSoundCall<StopAllSound>>},
    {"PlayVoice", MakeTranslator<CTransPlayVoice>},
    {"StopVoice", MakeTranslator<CSoundCall<StopVoice>>},
    {"StopAllVoice", MakeTranslator<CSoundCall<StopAllVoice>>},
    {"SetVoiceVolume", MakeTranslator<CSoundCall<SetVoiceVolume>>},
    {"SetVoicePan", MakeTranslator<CSoundCall<SetVoicePan>>},
    {"MultiPlayBGM", MakeTranslator<CSoundCall<Nothing>>},
    {"MultiPlaySE", MakeTranslator<CSoundCall<Nothing>>},
    {"MultiPlayVoice", MakeTranslator<CTransMultiPlayVoice>},
    {"BeginNoise", MakeTranslator<CSoundCall<BeginNoise>>},
    {"BeginNoise2", MakeTranslator<CTransBeginNoise2>},
    {"EndNoise", MakeTranslator<CSoundCall<DeleteLayers<kNoiseLayer>>>},
    {"BeginShake", MakeTranslator<CTransBeginShake>},
    {"EndShake", MakeTranslator<CSoundCall<EndShake>>},
    {"BeginFog", MakeTranslator<CSoundCall<Nothing>>},
    {"EndFog", MakeTranslator<CSoundCall<DeleteLayers<kFogLayer, 111>>>},
    {"BeginSand", MakeTranslator<CSoundCall<BeginSand>>},
    {"EndSand", MakeTranslator<CSoundCall<DeleteLayers<kSandLayer, 112>>>},
    {"BeginRain", MakeTranslator<CSoundCall<BeginRain>>},
    {"EndRain", MakeTranslator<CSoundCall<DeleteLayers<kRainLayer, 113>>>},
    {"BeginRainEx", MakeTranslator<CSoundCall<BeginRainEx>>},
    {"EndRainEx", MakeTranslator<CSoundCall<DeleteLayers<kHeavyRainLayer, 114>>>},
    {"Zangeki", MakeTranslator<CSoundCall<Zangeki>>},
    {"DelZangeki", MakeTranslator<CSoundCall<DeleteLayers<CTalkCgImageManager::kZangekiLayerId>>>},
    {"IsZangekiWait", MakeTranslator<CTransIsZangekiWait>},
    {"BeginMotionBlur", MakeTranslator<CSoundCall<BeginMotionBlur>>},
    {"EndMotionBlur", MakeTranslator<CSoundCall<EndMotionBlur>>},
    {"BeginParticle1", MakeTranslator<CTransBeginParticle1>},
    {"EndParticle1", MakeTranslator<CSoundCall<DeleteArgumentLayer>>},
    {"BeginWave", MakeTranslator<CSoundCall<BeginWave>>},
    {"EndWave", MakeTranslator<CSoundCall<EndWave>>},
    {"BeginMovie", MakeTranslator<CTransBeginMovie>},
    {"EndMovie", MakeTranslator<CTransEndMovie>},
};

}  // namespace

// The span points at the static table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const TalkTranslatorMaker> SoundCommandMakers() { return kSoundMakers; }

}  // namespace VostGameSDK4th::GameLibrary
