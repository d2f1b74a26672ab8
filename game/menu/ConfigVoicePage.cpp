/*
 * Turns clicks on the voice buttons into config values, and config values back into button states.
 * Act sends a check edge to _Clicked and an uncheck edge to _Released, which write through
 * m_Host.Config, and calls Apply only once the values are complete. SyncButtons goes the other way
 * and derives the checked states from the config, so a muted type is stored as nothing but a
 * volume of 0.
 */
#include "game/menu/ConfigVoicePage.h"

#include "game/app/App.h"
#include "game/core/GameConfigSlot.h"

namespace Velmora {

namespace {

const PlainButtonLayout kVoiceLayouts[] = {
    {0, 793, 519, 18, BUTTON_RADIO},  {1, 912, 519, 18, BUTTON_RADIO},  {0, 793, 547, 19, BUTTON_RADIO},
    {1, 912, 547, 19, BUTTON_RADIO},  {2, 668, 575, 20, BUTTON_TOGGLE}, {3, 774, 575, 20, BUTTON_TOGGLE},
    {4, 880, 575, 20, BUTTON_TOGGLE}, {5, 986, 575, 20, BUTTON_TOGGLE},
};
// The voice group: the second voice group on and off, the voice stop on and off, all voices off, then
// one mute per voice type.
enum VoiceButton : int {
  kSecondVoicesOnButton = 0,
  kSecondVoicesOffButton = 1,
  kVoiceStopOnButton = 2,
  kVoiceStopOffButton = 3,
  kAllVoicesOffButton = 4,
  // The type mutes come last, so that k minus this value is the voice type: button 7 mutes type 2.
  kFirstTypeMuteButton = 5,
};
// The voice-type volumes start at type 0 in the first group and at type 10 in the second.
constexpr int kVoiceVolume = CONFIG_VOICE_TYPE_VOLUME, kSecondVolume = CONFIG_SECOND_VOICE_TYPE_VOLUME + 10;

}  // namespace

ScenePictureFiles CConfigVoicePage::Pictures() { return {"obj\\h005_002.bmp"}; }

void CConfigVoicePage::Create() {
  CreatePageButtons(m_Host, m_Voice, m_VoiceButtons, Pictures()[0], kVoiceLayouts, 6);
}

void CConfigVoicePage::Release() {
  ReleasePageButtons(m_Voice, m_VoiceButtons);
}

void CConfigVoicePage::Act() {
  CApp& app = m_Host.App();
  for (int k = 0; k < int(m_Voice.size()); ++k) {
    IButton& button = m_Voice[size_t(k)];
    if (button.IsOnCheck()) {
      app.PlaySystemSound0();
      _Clicked(k);
      m_Host.Apply(true);
    } else if (button.IsOnUncheck()) {
      app.PlaySystemSound1();
      _Released(k);
      m_Host.Apply(true);
    }
  }
}

void CConfigVoicePage::_Clicked(int k) {
  auto config = [&](int i) -> int& { return m_Host.Config(i); };
  auto voice = [&](int t) -> int& { return config(kVoiceVolume + t); };
  auto second = [&](int t) -> int& { return config(kSecondVolume + t); };
  if (k == kSecondVoicesOnButton) {
    config(CONFIG_SECOND_VOICES_ON) = 1;
    // Lifting the all-off state first brings types 0 to 2 back to 100; otherwise the loop below
    // would see zeros and keep the second voices silent.
    if (config(CONFIG_ALL_VOICES_OFF) == 1) {
      config(CONFIG_ALL_VOICES_OFF) = 0;
      for (int v = 0; v < 3; ++v) voice(v) = 100;
    }
    // A muted type stays muted in the second group: first-group volumes of 60, 0 and 100 give 100,
    // 0 and 100.
    for (int v = 0; v < 3; ++v) second(v) = voice(v) == 0 ? 0 : 100;
  } else if (k == kSecondVoicesOffButton) {
    config(CONFIG_SECOND_VOICES_ON) = 0;
    for (int v = 0; v < 3; ++v) second(v) = 0;
  } else if (k <= kVoiceStopOffButton) {
    // Only buttons 2 and 3 get here, as 0 and 1 are taken above.
    config(CONFIG_VOICE_STOP) = k == kVoiceStopOnButton ? 1 : 0;
  } else if (k == kAllVoicesOffButton) {
    config(CONFIG_ALL_VOICES_OFF) = 1;
    config(CONFIG_SECOND_VOICES_ON) = 0;
    // The all-voices switch covers voice types 0 to 3 both ways.
    for (int t = 0; t < 4; ++t) voice(t) = second(t) = 0;
  } else {
    const int t = k - kFirstTypeMuteButton;
    voice(t) = second(t) = 0;
  }
}

void CConfigVoicePage::_Released(int k) {
  auto config = [&](int i) -> int& { return m_Host.Config(i); };
  auto voice = [&](int t) -> int& { return config(kVoiceVolume + t); };
  auto second = [&](int t) -> int& { return config(kSecondVolume + t); };
  const int t = k - kFirstTypeMuteButton;
  if (k == kAllVoicesOffButton) {
    config(CONFIG_ALL_VOICES_OFF) = 0;
    config(CONFIG_SECOND_VOICES_ON) = 1;
    for (int v = 0; v < 4; ++v) voice(v) = second(v) = 100;
  } else if (config(CONFIG_ALL_VOICES_OFF) == 1) {
    // Only the released type returns to 100. The others keep their volumes, and with the all-off
    // flag cleared SyncButtons shows a type as muted by its volume alone.
    voice(t) = second(t) = 100;
    config(CONFIG_ALL_VOICES_OFF) = 0;
    config(CONFIG_SECOND_VOICES_ON) = 1;
  } else {
    voice(t) = 100;
    // With the second voices off, the second volume is left as it is; switching them on later sets
    // it from the first group's volume.
    if (config(CONFIG_SECOND_VOICES_ON) == 1) second(t) = 100;
  }
}

void CConfigVoicePage::SyncButtons() {
  // An empty set has no buttons to index.
  if (m_Voice.size() == 0) return;
  auto config = [&](int i) { return m_Host.Config(i); };
  SetChecked(m_Voice[kSecondVoicesOnButton], config(CONFIG_SECOND_VOICES_ON) == 1);
  SetChecked(m_Voice[kSecondVoicesOffButton], config(CONFIG_SECOND_VOICES_ON) != 1);
  SetChecked(m_Voice[kVoiceStopOnButton], config(CONFIG_VOICE_STOP) != 0);
  SetChecked(m_Voice[kVoiceStopOffButton], config(CONFIG_VOICE_STOP) == 0);
  const bool allOff = config(CONFIG_ALL_VOICES_OFF) == 1;
  SetChecked(m_Voice[kAllVoicesOffButton], allOff);
  for (int t = 0; t < 3; ++t)
    SetChecked(m_Voice[size_t(kFirstTypeMuteButton + t)], allOff || config(kVoiceVolume + t) == 0);
}

}  // namespace Velmora
