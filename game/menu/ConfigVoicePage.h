// The voice page of the settings screen: the second voice table on or off, whether a voice stops
// at the next line, all voices off, and a mute for each of the first three voice types.
#pragma once

#include "game/menu/ConfigPage.h"
#include "game/widget/ScenePictureFiles.h"

namespace Velmora {

class CConfigVoicePage : public IConfigPage {
 public:
  explicit CConfigVoicePage(IConfigPageHost& host) : m_Host(host) {}
  static ScenePictureFiles Pictures();

  void Create() override;
  std::vector<CButtonManager*> Groups() override { return {&m_VoiceButtons}; }
  void SyncButtons() override;
  void Act() override;
  void Restore() override { m_VoiceButtons.Restore(); }
  void Release() override;

  CPlainButtonSet m_Voice;
  CButtonManager m_VoiceButtons;

 private:
  void _Clicked(int k);
  void _Released(int k);

  IConfigPageHost& m_Host;
};

}  // namespace Velmora
