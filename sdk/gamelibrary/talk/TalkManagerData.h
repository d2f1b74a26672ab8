// The whole talk state as one record tree: CG layers, message window, sound channels, choices
// and the position in the script. Stored inside every save slot and copied for scene starts
// and window-type changes.
#pragma once

#include <string>

#include "sdk/gamelibrary/save/TalkCgImageManagerData.h"
#include "sdk/gamelibrary/talk/TalkMessageManagerData.h"
#include "sdk/gamelibrary/talk/TalkSelectionManagerData.h"
#include "sdk/gamelibrary/talk/TalkSoundManagerData.h"

namespace VostGameSDK4th::GameLibrary {

struct TalkManagerData : SaveRecordOf<TalkManagerData> {
  static constexpr int kValueCount = 200;
  // Entries of m_Values with a use of their own; the others are carried along.
  static constexpr int kBacklogOpen = 0;
  static constexpr int kBacklogEntry = 1;
  static constexpr int kAutoMode = 2;

  TalkCgImageManagerData m_Cg;
  TalkMessageManagerData m_Message;
  TalkSoundManagerData m_Sound;
  TalkSelectionManagerData m_Selection;
  std::string m_ScriptName;  // empty when no script plays
  uint32_t m_CommandId = 0;
  // The Wait command's state.
  bool m_WaitUnscaled = false;
  bool m_WaitHeld = false;
  bool m_WaitEndsOnFirstInput = false;
  bool m_WaitEndsOnSecondInput = false;
  int32_t m_WaitFrames = 0;
  bool m_CutInWait = false;  // a slash cut-in is waited for
  bool m_Skip = false;
  int32_t m_Values[kValueCount] = {};

  void Serialize(IArchive* archive) override;
  bool operator==(const TalkManagerData&) const = default;
};

}  // namespace VostGameSDK4th::GameLibrary
