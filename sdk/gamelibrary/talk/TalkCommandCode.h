// The command codes of compiled talk scripts and their names (the translator class names
// without "CTrans"). One table serves the game's translator creator and the script tools.
#pragma once

#include <string_view>

namespace VostGameSDK4th::GameLibrary {

struct TalkCommandCode {
  int code;
  const char* name;
};

// Codes 0..kTalkCommandCodeLimit-1 can carry a translator; codes not listed have none.
inline constexpr int kTalkCommandCodeLimit = 200;

// In code order. Codes 0 and 1 are both comments.
inline constexpr TalkCommandCode kTalkCommandCodes[] = {
    {0, "Comment"},
    {1, "Comment"},
    {2, "Wait"},
    {3, "ShowMsgWindow"},
    {4, "HideMsgWindow"},
    {5, "ShowMsg"},
    {6, "ShowBalloon"},
    {7, "HideBalloon"},
    {8, "HideAllBalloon"},
    {9, "UpdateCg"},
    {10, "LoadBg"},
    {11, "LoadCg"},
    {12, "DeleteBg"},
    {13, "LoadSc"},
    {14, "DeleteSc"},
    {15, "LoadSprite"},
    {16, "LoadSpriteAnime"},
    {17, "DeleteSprite"},
    {18, "ChangeSpriteInfo"},
    {19, "BeginChangeSpriteInfoAnime"},
    {20, "EndChangeSpriteInfoAnime"},
    {21, "DeleteScAll"},
    {22, "DeleteCgAll"},
    {30, "PlayBGM"},
    {31, "StopBGM"},
    {32, "StopAllBGM"},
    {33, "SetBGMVolume"},
    {34, "SetBGMPan"},
    {35, "PlaySE"},
    {36, "StopSE"},
    {37, "StopAllSE"},
    {38, "SetSEVolume"},
    {39, "SetSEPan"},
    {40, "StopAllSound"},
    {41, "PlayVoice"},
    {42, "StopVoice"},
    {43, "StopAllVoice"},
    {44, "SetVoiceVolume"},
    {45, "SetVoicePan"},
    {46, "MultiPlayBGM"},
    {47, "MultiPlaySE"},
    {48, "MultiPlayVoice"},
    {50, "FlushCmd"},
    {51, "BeginNoise"},
    {52, "EndNoise"},
    {53, "BeginShake"},
    {54, "EndShake"},
    {60, "IsPlayView"},
    {71, "Zangeki"},
    {72, "DelZangeki"},
    {73, "IsZangekiWait"},
    {74, "BeginMotionBlur"},
    {75, "EndMotionBlur"},
    {80, "BeginFog"},
    {81, "EndFog"},
    {82, "BeginSand"},
    {83, "EndSand"},
    {84, "BeginRain"},
    {85, "EndRain"},
    {86, "BeginRainEx"},
    {87, "EndRainEx"},
    {88, "LoadSpriteAura"},
    {89, "PushMessageLog"},
    {90, "LoadScrollX"},
    {91, "LoadScrollY"},
    {92, "LoadSprite2"},
    {93, "LoadText"},
    {94, "BeginNoise2"},
    {95, "BeginParticle1"},
    {96, "EndParticle1"},
    {97, "LoadAnime2"},
    {98, "BeginWave"},
    {99, "EndWave"},
    {100, "BeginMovie"},
    {101, "EndMovie"},
};

// How a command's string argument names a file, for the check that reports a missing one: as
// it is (a picture, a sound), as a movie (also without ".wmv"), or as a voice the player looks
// for in the voice folders.
enum class TalkFileKind { File, Movie, Voice, MessageVoice };

struct TalkCommandFile {
  int code;
  int slot;  // the string argument
  TalkFileKind kind;
};

// Every string argument that names a file. The rule image of UpdateCg is left out: its name
// changes with the screen size.
inline constexpr TalkCommandFile kTalkCommandFiles[] = {
    {5, 2, TalkFileKind::MessageVoice},  // ShowMsg
    {10, 0, TalkFileKind::File},         // LoadBg
    {11, 0, TalkFileKind::File},         // LoadCg
    {13, 0, TalkFileKind::File},         // LoadSc
    {15, 0, TalkFileKind::File},         // LoadSprite
    {16, 0, TalkFileKind::File},         // LoadSpriteAnime
    {30, 0, TalkFileKind::File},         // PlayBGM
    {35, 0, TalkFileKind::File},         // PlaySE
    {41, 0, TalkFileKind::Voice},        // PlayVoice
    {88, 0, TalkFileKind::File},         // LoadSpriteAura
    {89, 2, TalkFileKind::MessageVoice}, // PushMessageLog
    {90, 0, TalkFileKind::File},         // LoadScrollX
    {91, 0, TalkFileKind::File},         // LoadScrollY
    {92, 0, TalkFileKind::File},         // LoadSprite2
    {94, 0, TalkFileKind::File},         // BeginNoise2
    {95, 0, TalkFileKind::File},         // BeginParticle1: its five pictures
    {95, 1, TalkFileKind::File},
    {95, 2, TalkFileKind::File},
    {95, 3, TalkFileKind::File},
    {95, 4, TalkFileKind::File},
    {97, 0, TalkFileKind::File},         // LoadAnime2
    {100, 0, TalkFileKind::Movie},       // BeginMovie
};

// The name of a code, or null when the code has no command.
const char* GetTalkCommandName(int code);
// The first code of that name (exact case); false when no command has it.
bool FindTalkCommandCode(std::string_view name, int& code);

}  // namespace VostGameSDK4th::GameLibrary
