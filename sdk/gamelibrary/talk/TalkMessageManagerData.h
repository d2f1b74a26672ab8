// The stored state of the message window: the message on screen, the message line's settings
// and the backlog.
#pragma once

#include <deque>
#include <string>

#include "sdk/gamelibrary/save/SaveRecord.h"

namespace VostGameSDK4th::GameLibrary {

// One message: speaker, text and voice.
struct MSG_INFO : SaveRecordOf<MSG_INFO> {
  int32_t m_VoiceType = 0;  // -1 when no voice type matches the voice file
  std::string m_Name;
  std::string m_Text;
  std::string m_VoiceFile;  // empty: no voice
  int32_t m_VoiceVolume = 0;  // percent
  int32_t m_VoicePan = 0;  // -100..100

  // Stored size without the bytes of its three strings.
  static constexpr uint32_t kFixedBytes = 24;

  void Serialize(IArchive* archive) override;
  bool operator==(const MSG_INFO&) const = default;
};

struct TalkMessageManagerData : SaveRecordOf<TalkMessageManagerData> {
  static constexpr int32_t kDefaultBacklogCapacity = 60;

  bool m_Window = false;  // the window is shown
  bool m_Complete = false;  // the current text is shown in full
  MSG_INFO m_Current;
  int32_t m_GlyphInWait = 0;
  int32_t m_GlyphOutWait = 0;
  int32_t m_InMotionKind = 0;
  int32_t m_InMotionFrames = 0;
  int32_t m_OutMotionKind = 0;
  int32_t m_OutMotionFrames = 0;
  int32_t m_BacklogCapacity = kDefaultBacklogCapacity;
  std::deque<MSG_INFO> m_Backlog;  // newest first

  void Serialize(IArchive* archive) override;
  bool operator==(const TalkMessageManagerData&) const = default;
  // A copy becomes the newest entry; the oldest go past the capacity.
  void PushLog(const MSG_INFO& message);
};

}  // namespace VostGameSDK4th::GameLibrary
