// The frame's settings scene, laid out by "cfg\ConfigScene.ini": option buttons that write the
// frame's configuration, seven sliders with number displays, defaults, cancel and ok. Every change
// is applied at once; cancel puts back the configuration the scene started with.
#pragma once

#include "sdk/gameframewithscript/ConfigMater.h"
#include "sdk/gameframewithscript/ConfigNumber.h"
#include "sdk/gameframewithscript/LayoutExecuteScene.h"

#include <memory>

namespace VostGameSDK4th::GameFrameWithScript {

class CExecuteConfigScene : public CLayoutExecuteScene {
 public:
  static constexpr int kSliders = 10;
  static constexpr int kUsedSliders = 7;
  static constexpr int kDigits = 4;
  // A slider without its record, or whose max is missing or below 1, runs to this.
  static constexpr int kDefaultSliderMax = 100;
  // The wait display: the slider's int, shown as 200 minus it.
  static constexpr int kWaitSlider = 3;
  static constexpr int kCaptionOfSlider = 100;  // caption place of slider 0
  enum PLACE_OF_SETTINGS : int {
    PLACE_INIT = 8, PLACE_CANCEL = 9, PLACE_OK = 10,
    PLACE_VOICE = 40, PLACE_VOICE_END = 60,  // voice types 1-20
  };

  CExecuteConfigScene() = default;
  ~CExecuteConfigScene() override;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override;
  void DrawCapture() override { Draw(); }
  // The option buttons and the sliders follow the configuration.
  void OnUpdateConfig(GameLibrary::CConfigData* config) override;

  CConfigMater* GetSlider(int place) { return place >= 0 && place < kSliders ? m_Sliders[place].get() : nullptr; }
  CConfigNumber* GetNumber(int place) { return place >= 0 && place < kSliders ? m_Numbers[place].get() : nullptr; }
  POINT GetDigitPosition(int place, int digit) const {
    return POINT{m_DigitPositions[place][digit][0], m_DigitPositions[place][digit][1]};
  }
  // The glyphs a display shows, by digit position 0-3 (-1 where none): what Draw draws.
  void GetShownGlyphs(int place, int glyphs[kDigits]);

 private:
  bool _ReadOwnRecord(const std::string& key, CLayoutRecordReader& reader);
  void _ReadSlider(int place, CLayoutRecordReader& reader);
  void _ReadNumber(int place, CLayoutRecordReader& reader);
  bool _UpdateSliders(bool blocked);
  bool _OptionWrites();
  bool _SliderWrites();
  void _SetOptionButtons(const GameLibrary::CConfigData& config);
  void _SetSliders(const GameLibrary::CConfigData& config);
  void _DrawNumbers();
  template <class Action>
  void _ForEachSlider(Action action);

  GameLibrary::CConfigData m_Backup;
  std::unique_ptr<CConfigMater> m_Sliders[kSliders];
  std::unique_ptr<CConfigNumber> m_Numbers[kSliders];
  int m_DigitPositions[kSliders][kDigits][2] = {};
};

}  // namespace VostGameSDK4th::GameFrameWithScript
