// The stored state of the choices on screen.
#pragma once

#include <string>

#include "sdk/gamelibrary/save/SaveRecord.h"

namespace VostGameSDK4th::GameLibrary {

struct TalkSelectionManagerData : SaveRecordOf<TalkSelectionManagerData> {
  static constexpr int kTextCount = 20;

  bool m_Active = false;
  int32_t m_Count = 0;  // the first m_Count texts are the choices
  std::string m_Text[kTextCount];

  // All texts are stored, whatever the count.
  void Serialize(IArchive* archive) override;
  bool operator==(const TalkSelectionManagerData&) const = default;
};

}  // namespace VostGameSDK4th::GameLibrary
