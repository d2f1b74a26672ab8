// The test sounds of the settings screen: a toggle beside each of the music, effect, voice and
// second-voice volumes plays a sample of it, looping at that volume until toggled off. The music
// and second-voice samples stay disabled while the story plays music or second voices.
#pragma once

#include "game/menu/ConfigPage.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/sound/SoundEx.h"

namespace Velmora {

class CConfigTestSoundPage : public IConfigPage {
 public:
  static constexpr int kTestSounds = 4;

  explicit CConfigTestSoundPage(IConfigPageHost& host) : m_Host(host) {}
  static ScenePictureFiles Pictures();

  void Create() override;
  std::vector<CButtonManager*> Groups() override { return {&m_TestSoundButtons}; }
  void Act() override;
  // The sounds outlive a window change.
  void Release() override;

  void _PlayTestSound(int n);
  void StopTestSounds();
  // Each sound at its volume of `config`.
  void SetVolumes(const VostGameSDK4th::GameLibrary::CConfigData& config);
  VostGameSDK4th::Base::Sound::CSoundEx& TestSound(int n) { return m_TestSounds[n]; }

  CPlainButtonSet m_TestSound;
  CButtonManager m_TestSoundButtons;

 private:
  void _CheckTestSoundAvailability();

  VostGameSDK4th::Base::Sound::CSoundEx m_TestSounds[kTestSounds];
  IConfigPageHost& m_Host;
};

}  // namespace Velmora
