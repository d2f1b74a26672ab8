// The command codes of compiled talk scripts and their names (the translator class names
// without "CTrans"). One table serves the game's translator creator and the script tools.
#pragma once

#include <cstdint>
#include <string_view>

namespace VostGameSDK4th::GameLibrary {

// The argument slots a command reads, one bit a slot (bit n: i<n>, s<n> or b<n>).
inline constexpr uint32_t Slot(int n) { return uint32_t(1) << n; }
inline constexpr uint32_t Slots(int first, int last) { return (~uint32_t(0) >> (31 - last)) & (~uint32_t(0) << first); }
inline constexpr uint32_t kEverySlot = Slots(0, 31);
inline constexpr uint32_t kEveryBranch = Slots(0, 15);

struct TalkCommandCode {
  int code;
  const char* name;
  // The slots the command reads; every other slot is ignored. `neededStrings`: the strings it
  // does nothing useful without (a picture, a sound, a text to show).
  uint32_t ints;
  uint32_t strings;
  uint32_t neededStrings;
  uint32_t branches;
};

// Codes 0..kTalkCommandCodeLimit-1 can carry a translator; codes not listed have none.
inline constexpr int kTalkCommandCodeLimit = 200;

// In code order. Codes 0 and 1 are both comments, which take anything.
inline constexpr TalkCommandCode kTalkCommandCodes[] = {
    {0, "Comment", kEverySlot, kEverySlot, 0, kEveryBranch},
    {1, "Comment", kEverySlot, kEverySlot, 0, kEveryBranch},
    {2, "Wait", Slots(0, 4), 0, 0, 0},
    {3, "ShowMsgWindow", 0, 0, 0, 0},
    {4, "HideMsgWindow", 0, 0, 0, 0},
    {5, "ShowMsg", Slots(0, 1), Slots(0, 2), 0, 0},
    {6, "ShowBalloon", 0, 0, 0, 0},
    {7, "HideBalloon", 0, 0, 0, 0},
    {8, "HideAllBalloon", 0, 0, 0, 0},
    {9, "UpdateCg", Slots(0, 2), Slot(0), 0, 0},
    {10, "LoadBg", 0, Slot(0), Slot(0), 0},
    {11, "LoadCg", 0, Slot(0), Slot(0), 0},
    {12, "DeleteBg", Slots(0, 2), 0, 0, 0},
    {13, "LoadSc", Slot(0) | Slots(2, 3), Slot(0), Slot(0), 0},
    {14, "DeleteSc", Slot(0), 0, 0, 0},
    {15, "LoadSprite", Slots(0, 6), Slot(0), Slot(0), 0},
    {16, "LoadSpriteAnime", Slots(0, 9), Slot(0), Slot(0), 0},
    {17, "DeleteSprite", Slots(0, 3), 0, 0, 0},
    {18, "ChangeSpriteInfo", Slots(0, 23), 0, 0, 0},
    {19, "BeginChangeSpriteInfoAnime", Slots(0, 1), Slot(0), Slot(0), 0},
    {20, "EndChangeSpriteInfoAnime", Slot(0), 0, 0, 0},
    {21, "DeleteScAll", 0, 0, 0, 0},
    {22, "DeleteCgAll", 0, 0, 0, 0},
    {30, "PlayBGM", Slots(0, 3), Slot(0), Slot(0), 0},
    {31, "StopBGM", Slots(0, 1), 0, 0, 0},
    {32, "StopAllBGM", Slot(1), 0, 0, 0},
    {33, "SetBGMVolume", Slots(0, 2), 0, 0, 0},
    {34, "SetBGMPan", Slots(0, 2), 0, 0, 0},
    {35, "PlaySE", Slots(0, 5), Slot(0), Slot(0), 0},
    {36, "StopSE", Slots(0, 2), 0, 0, 0},
    {37, "StopAllSE", Slot(1), 0, 0, 0},
    {38, "SetSEVolume", Slots(0, 3), 0, 0, 0},
    {39, "SetSEPan", Slots(0, 3), 0, 0, 0},
    {40, "StopAllSound", Slot(1), 0, 0, 0},
    {41, "PlayVoice", Slots(0, 5), Slot(0), Slot(0), 0},
    {42, "StopVoice", Slots(0, 2), 0, 0, 0},
    {43, "StopAllVoice", Slot(1), 0, 0, 0},
    {44, "SetVoiceVolume", Slots(0, 3), 0, 0, 0},
    {45, "SetVoicePan", Slots(0, 3), 0, 0, 0},
    {46, "MultiPlayBGM", 0, 0, 0, 0},
    {47, "MultiPlaySE", 0, 0, 0, 0},
    {48, "MultiPlayVoice", Slots(0, 2), Slot(0), Slot(0), 0},
    {50, "FlushCmd", Slots(0, 7), 0, 0, 0},
    {51, "BeginNoise", 0, 0, 0, 0},
    {52, "EndNoise", 0, 0, 0, 0},
    {53, "BeginShake", Slot(0), 0, 0, 0},
    {54, "EndShake", 0, 0, 0, 0},
    {60, "IsPlayView", 0, 0, 0, Slot(0)},
    {71, "Zangeki", Slots(0, 1) | Slot(4), 0, 0, 0},
    {72, "DelZangeki", 0, 0, 0, 0},
    {73, "IsZangekiWait", 0, 0, 0, 0},
    {74, "BeginMotionBlur", Slot(0), 0, 0, 0},
    {75, "EndMotionBlur", Slot(0), 0, 0, 0},
    {80, "BeginFog", 0, 0, 0, 0},
    {81, "EndFog", 0, 0, 0, 0},
    {82, "BeginSand", Slots(0, 2), 0, 0, 0},
    {83, "EndSand", 0, 0, 0, 0},
    {84, "BeginRain", Slots(0, 2), 0, 0, 0},
    {85, "EndRain", 0, 0, 0, 0},
    {86, "BeginRainEx", Slots(0, 4), 0, 0, 0},
    {87, "EndRainEx", 0, 0, 0, 0},
    {88, "LoadSpriteAura", Slots(0, 7), Slot(0), Slot(0), 0},
    {89, "PushMessageLog", Slots(0, 1), Slots(0, 2), 0, 0},
    {90, "LoadScrollX", Slot(0) | Slots(2, 4) | Slots(10, 12), Slot(0), Slot(0), 0},
    {91, "LoadScrollY", Slots(0, 1) | Slots(3, 4) | Slots(10, 12), Slot(0), Slot(0), 0},
    {92, "LoadSprite2", Slots(0, 4), Slot(0), Slot(0), 0},
    {93, "LoadText", Slots(0, 15), Slot(0), Slot(0), 0},
    {94, "BeginNoise2", 0, Slot(0), Slot(0), 0},
    {95, "BeginParticle1", Slots(0, 9), Slots(0, 4), Slot(0), 0},
    {96, "EndParticle1", Slot(0), 0, 0, 0},
    {97, "LoadAnime2", Slots(0, 3) | Slot(8) | Slots(10, 11), Slot(0), Slot(0), 0},
    {98, "BeginWave", Slots(0, 3), 0, 0, 0},
    {99, "EndWave", Slot(0), 0, 0, 0},
    {100, "BeginMovie", Slot(9), Slot(0), Slot(0), 0},
    {101, "EndMovie", Slot(0), 0, 0, 0},
};

// How a command's string argument names a file, for the check that reports a missing one: as
// it is (a picture, a sound), as a movie (also without ".wmv"), as a voice the player looks for
// in the voice folders, as an event picture of the configured variant, or as the rule picture of
// the screen's width, named only for the rule-image fade (int[0] 2).
enum class TalkFileKind { kFile, kMovie, kVoice, kMessageVoice, kEventPicture, kRulePicture };

struct TalkCommandFile {
  int code;
  int slot;  // the string argument
  TalkFileKind kind;
};

// Every string argument that names a file.
inline constexpr TalkCommandFile kTalkCommandFiles[] = {
    {5, 2, TalkFileKind::kMessageVoice},  // ShowMsg
    {9, 0, TalkFileKind::kRulePicture},   // UpdateCg
    {10, 0, TalkFileKind::kFile},         // LoadBg
    {11, 0, TalkFileKind::kEventPicture}, // LoadCg
    {13, 0, TalkFileKind::kFile},         // LoadSc
    {15, 0, TalkFileKind::kFile},         // LoadSprite
    {16, 0, TalkFileKind::kFile},         // LoadSpriteAnime
    {30, 0, TalkFileKind::kFile},         // PlayBGM
    {35, 0, TalkFileKind::kFile},         // PlaySE
    {41, 0, TalkFileKind::kVoice},        // PlayVoice
    {88, 0, TalkFileKind::kFile},         // LoadSpriteAura
    {89, 2, TalkFileKind::kMessageVoice}, // PushMessageLog
    {90, 0, TalkFileKind::kFile},         // LoadScrollX
    {91, 0, TalkFileKind::kFile},         // LoadScrollY
    {92, 0, TalkFileKind::kFile},         // LoadSprite2
    {94, 0, TalkFileKind::kFile},         // BeginNoise2
    {95, 0, TalkFileKind::kFile},         // BeginParticle1: its five pictures
    {95, 1, TalkFileKind::kFile},
    {95, 2, TalkFileKind::kFile},
    {95, 3, TalkFileKind::kFile},
    {95, 4, TalkFileKind::kFile},
    {97, 0, TalkFileKind::kFile},         // LoadAnime2
    {100, 0, TalkFileKind::kMovie},       // BeginMovie
};

// The table's row of a code, or null when the code has no command.
const TalkCommandCode* FindTalkCommand(int code);
// The name of a code, or null when the code has no command.
const char* GetTalkCommandName(int code);
// The first code of that name (exact case); false when no command has it.
bool FindTalkCommandCode(std::string_view name, int& code);

}  // namespace VostGameSDK4th::GameLibrary
