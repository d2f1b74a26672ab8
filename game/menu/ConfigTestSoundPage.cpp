/*
 * Act turns a toggle's check or uncheck edge into starting or stopping the sample of the same
 * index, and that one index runs through the layouts, the buttons, kTestSoundFiles and
 * m_TestSounds. Create builds the toggles and then disables those that the sound already playing
 * rules out; this test is made once, on creation. Release gives up the buttons but does not touch
 * the samples, so silence after it needs StopTestSounds.
 */
#include "game/core/GameConfigSlot.h"
#include "game/menu/ConfigTestSoundPage.h"

#include "game/app/App.h"

namespace Velmora {

namespace {

const PlainButtonLayout kTestSoundLayouts[] = {
    {0, 893, 298, -1, BUTTON_TOGGLE}, {0, 893, 354, -1, BUTTON_TOGGLE},
    {0, 893, 410, -1, BUTTON_TOGGLE}, {0, 893, 466, -1, BUTTON_TOGGLE},
};

struct TestSoundFile {
  const char* file;
  int volumeConfig;
};
constexpr TestSoundFile kTestSoundFiles[CConfigTestSoundPage::kTestSounds] = {
    {"bgm\\m01.ogg", CONFIG_BGM_VOLUME},
    {"se\\se_114b.ogg", CONFIG_SE_VOLUME},
    {"voice\\qul0_0253.ogg", CONFIG_VOICE_VOLUME},
    {"voice\\qul9_0000.ogg", CONFIG_SECOND_VOICE_VOLUME}};
constexpr int kBgmChannels = 10, kSecondVoiceChannels = 30, kBgmGroup = 0, kSecondVoiceGroup = 3;

}  // namespace

ScenePictureFiles CConfigTestSoundPage::Pictures() { return {"obj\\h005_001.bmp"}; }

void CConfigTestSoundPage::Create() {
  CreatePageButtons(m_Host, m_TestSound, m_TestSoundButtons, Pictures()[0], kTestSoundLayouts, 1);
  // Runs after the buttons are created, since it disables entries of m_TestSound.
  _CheckTestSoundAvailability();
}

void CConfigTestSoundPage::Release() {
  ReleasePageButtons(m_TestSound, m_TestSoundButtons);
}

void CConfigTestSoundPage::_CheckTestSoundAvailability() {
  CApp& app = m_Host.App();
  VostGameSDK4th::GameLibrary::CTalkManager* talk = app.m_pTalkManager;
  for (int i = 0; i < kBgmChannels; ++i) {
    // A channel of the main talk manager playing at volume 0 is inaudible and does not count,
    // while a replay channel counts at any volume. Either manager may be null.
    const bool main = talk && talk->GetSoundManager().IsPlaying(kBgmGroup, i) &&
                      talk->GetSoundManager().GetVolume(kBgmGroup, i) != 0;
    const bool replay = app.m_pPlayViewTalkManager && app.m_pPlayViewTalkManager->GetSoundManager().IsPlaying(kBgmGroup, i);
    if (main || replay) {
      m_TestSound[0].Disable();
      break;
    }
    if (app.m_BgmSound.IsPlay()) m_TestSound[0].Disable();
  }
  for (int i = 0; talk && i < kSecondVoiceChannels; ++i) {
    if (talk->GetSoundManager().IsPlaying(kSecondVoiceGroup, i) && talk->GetSoundManager().GetVolume(kSecondVoiceGroup, i) != 0) {
      m_TestSound[3].Disable();
      break;
    }
  }
}

void CConfigTestSoundPage::Act() {
  CApp& app = m_Host.App();
  for (int n = 0; n < kTestSounds; ++n) {
    IButton& button = m_TestSound[size_t(n)];
    if (button.IsOnCheck()) {
      app.PlaySystemSound0();
      _PlayTestSound(n);
      m_Host.Apply(true);
    } else if (button.IsOnUncheck()) {
      app.PlaySystemSound1();
      m_TestSounds[n].Stop();
      m_TestSounds[n].Close();
      m_Host.Apply(true);
    }
  }
}

void CConfigTestSoundPage::_PlayTestSound(int n) {
  VostGameSDK4th::Base::Sound::CSoundEx& sound = m_TestSounds[n];
  sound.Open(kTestSoundFiles[n].file);
  // The volume is set before Play so that the sample does not start at another level; a setting of
  // 50 is passed on as 500.
  sound.SetVolumeLinear(m_Host.Config(kTestSoundFiles[n].volumeConfig) * 10);
  sound.Play(true, 0.0);
}

void CConfigTestSoundPage::StopTestSounds() {
  for (auto& sound : m_TestSounds) {
    sound.Stop();
    sound.Close();
  }
}

// Reads the passed config, not the host's, with the same factor of 10 as _PlayTestSound, so a
// running sample stays on one scale.
void CConfigTestSoundPage::SetVolumes(const VostGameSDK4th::GameLibrary::CConfigData& config) {
  for (int n = 0; n < kTestSounds; ++n)
    m_TestSounds[n].SetVolumeLinear(config.ConfigData[size_t(kTestSoundFiles[n].volumeConfig)] * 10);
}

}  // namespace Velmora
