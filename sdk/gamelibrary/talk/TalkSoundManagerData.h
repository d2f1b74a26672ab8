// The stored state of the talk sound channels: five groups of 30.
#pragma once

#include <string>

#include "sdk/gamelibrary/save/SaveRecord.h"

namespace VostGameSDK4th::GameLibrary {

struct TalkSoundManagerData : SaveRecordOf<TalkSoundManagerData> {
  static constexpr int kGroupCount = 5;
  static constexpr int kChannelCount = 30;

  // One channel.
  struct SOUND_DATA : SaveRecordOf<SOUND_DATA> {
    bool m_Loop = false;  // started with an endless loop and not stopped
    std::string m_File;
    int32_t m_Volume = 0;  // percent
    int32_t m_Pan = 0;  // -100..100
    double m_Position = 0;  // seconds, when the record was taken

    void Serialize(IArchive* archive) override;
    bool operator==(const SOUND_DATA&) const = default;
  };

  SOUND_DATA m_Sound[kGroupCount][kChannelCount];

  void Serialize(IArchive* archive) override;
  bool operator==(const TalkSoundManagerData&) const = default;
};

}  // namespace VostGameSDK4th::GameLibrary
