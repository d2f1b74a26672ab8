/*
 * Edits the integers of the configuration through option buttons, voice switches and sliders, with
 * changes taking effect at once. Update feeds the controls, then _OptionWrites and _SliderWrites
 * store what changed and ApplyConfig is called. OnUpdateConfig works the other way and sets the
 * controls from the integers. Initialize keeps a backup for the cancel button, while the OK button
 * merely returns, since everything is already stored. The tables at the top tie layout keys,
 * button places and configuration indices together.
 */
#include "sdk/gameframewithscript/ExecuteConfigScene.h"

#include "sdk/base/util/StringUtil.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

#include <algorithm>

namespace VostGameSDK4th::GameFrameWithScript {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

using GameLibrary::CConfigData;
namespace G3D = Base::Graphics::Graphics3D;

namespace {

constexpr const char* kConfigLayoutFile = "cfg\\ConfigScene.ini";
constexpr int kVoiceOn = 100, kVoiceOff = 0;
// Entries 0 to 9 are drawn for the digits of a value, entries 10 and 11 for the signs of the wait
// display.
constexpr int kNumberEntries = 12;
constexpr int kGlyphWaitHigh = 10, kGlyphWaitLow = 11;
// A slider's caption takes the cursor this far left of its bar.
constexpr int kSliderHoverLeft = 10, kSliderHoverTop = 5;

// An option button and what it writes into the configuration.
struct OPTION {
  const char* key;
  int place;
  int index;
  int value;
};
// The places appear again in kSwitches, kScreenModes, kScreenModePlaces and kRightClickPlaces, so
// a button that gets another place must change there too. The full and 32bit buttons both write
// 32, so either one leads to the same screen mode.
constexpr OPTION kOptions[] = {
    {"#cfg_button_window", 11, CONFIG_SCREEN_MODE, 0},        {"#cfg_button_full", 12, CONFIG_SCREEN_MODE, 32},
    {"#cfg_button_16bit", 13, CONFIG_SCREEN_MODE, 16},        {"#cfg_button_24bit", 14, CONFIG_SCREEN_MODE, 24},
    {"#cfg_button_32bit", 15, CONFIG_SCREEN_MODE, 32},        {"#cfg_button_effect_on", 16, CONFIG_EFFECTS, 1},
    {"#cfg_button_effect_off", 17, CONFIG_EFFECTS, 0},              {"#cfg_button_wait_on", 18, CONFIG_TIMED_WAITS, 1},
    {"#cfg_button_wait_off", 19, CONFIG_TIMED_WAITS, 0},                {"#cfg_button_tutorial_on", 20, CONFIG_CAPTIONS, 1},
    {"#cfg_button_tutorial_off", 21, CONFIG_CAPTIONS, 0},           {"#cfg_button_confirm_win_on", 22, CONFIG_CONFIRMATIONS, 1},
    {"#cfg_button_confirm_win_off", 23, CONFIG_CONFIRMATIONS, 0},        {"#cfg_button_skip_part", 24, CONFIG_SKIP_READ_ONLY, 1},
    {"#cfg_button_skip_all", 25, CONFIG_SKIP_READ_ONLY, 0},                {"#cfg_button_rclick_win", 26, CONFIG_RIGHT_CLICK, 0},
    {"#cfg_button_rclick_skip", 27, CONFIG_RIGHT_CLICK, 2},   {"#cfg_button_rclick_save", 28, CONFIG_RIGHT_CLICK, 3},
    {"#cfg_button_rclick_load", 29, CONFIG_RIGHT_CLICK, 4},   {"#cfg_button_rclick_config", 30, CONFIG_RIGHT_CLICK, 1},
};
// Switches shown by an on and an off button.
struct SWITCH {
  int index;
  int onPlace, offPlace;
};
constexpr SWITCH kSwitches[] = {
    {CONFIG_EFFECTS, 16, 17},       {CONFIG_TIMED_WAITS, 18, 19},   {CONFIG_CAPTIONS, 20, 21},
    {CONFIG_CONFIRMATIONS, 22, 23}, {CONFIG_SKIP_READ_ONLY, 24, 25},
};
// Screen modes and the buttons checked for each; the other window-mode buttons are unchecked.
struct SCREEN_MODE {
  int value;
  int checked[2];
};
// Each full-screen mode checks the full button, 12, together with its depth button. Window mode
// has one button, so 11 fills both slots.
constexpr SCREEN_MODE kScreenModes[] = {{0, {11, 11}}, {16, {12, 13}}, {24, {12, 14}}, {32, {12, 15}}};
constexpr int kScreenModePlaces[] = {11, 12, 13, 14, 15};
constexpr int kRightClickPlaces[] = {26, 27, 28, 29, 30};

// A slider, its number display, the int it edits and the int's full scale.
struct SLIDER {
  const char* materKey;
  const char* numberKey;
  int index;
  int scale;
};
// The row number is the slider's place: it also selects the slider, its number display, its digit
// positions and its caption, and kWaitSlider refers to it. Reordering rows therefore affects all
// of these.
constexpr SLIDER kSliderTable[CExecuteConfigScene::kUsedSliders] = {
    {"#mater_win_bright", "#number_win_bright", CONFIG_WINDOW_OPACITY, 100},   {"#mater_msg_speed", "#number_msg_speed", CONFIG_MESSAGE_SPEED, 100},
    {"#mater_auto_speed", "#number_auto_speed", CONFIG_AUTO_SPEED, 100},   {"#mater_wait_speed", "#number_wait_speed", CONFIG_EFFECT_SPEED, 200},
    {"#mater_bgm_volume", "#number_bgm_volume", CONFIG_BGM_VOLUME, 100},   {"#mater_se_volume", "#number_se_volume", CONFIG_SE_VOLUME, 100},
    {"#mater_voice_volume", "#number_voice_volume", CONFIG_VOICE_VOLUME, 100},
};

std::vector<SCENE_BUTTON_KEY> MakeConfigButtonKeys() {
  std::vector<SCENE_BUTTON_KEY> keys;
  // Shared buttons with a place beyond PLACE_EXIT are left out; the entries added below are this
  // scene's own.
  for (const SCENE_BUTTON_KEY& key : kSceneButtonKeys)
    if (key.place <= CLayoutExecuteScene::PLACE_EXIT) keys.push_back(key);
  keys.push_back({"#button_init", CExecuteConfigScene::PLACE_INIT, kKindPulseUnchecks});
  keys.push_back({"#button_cancel", CExecuteConfigScene::PLACE_CANCEL, kKindPulseUnchecks});
  keys.push_back({"#button_ok", CExecuteConfigScene::PLACE_OK, kKindPulseUnchecks});
  for (const OPTION& option : kOptions) keys.push_back({option.key, option.place, kKindStaysChecked});
  keys.push_back({"#button_bgm_preview", 31, kKindToggles});
  keys.push_back({"#button_se_preview", 32, kKindToggles});
  keys.push_back({"#button_voice_preview", 33, kKindToggles});
  static const char* const kVoiceKeys[] = {
      "#cfg_button_voice01", "#cfg_button_voice02", "#cfg_button_voice03", "#cfg_button_voice04",
      "#cfg_button_voice05", "#cfg_button_voice06", "#cfg_button_voice07", "#cfg_button_voice08",
      "#cfg_button_voice09", "#cfg_button_voice10", "#cfg_button_voice11", "#cfg_button_voice12",
      "#cfg_button_voice13", "#cfg_button_voice14", "#cfg_button_voice15", "#cfg_button_voice16",
      "#cfg_button_voice17", "#cfg_button_voice18", "#cfg_button_voice19", "#cfg_button_voice20"};
  // The voice buttons take consecutive places in the order of the keys. _OptionWrites and
  // _SetOptionButtons count on this when they turn a place into a configuration index.
  for (int i = 0; i < int(std::size(kVoiceKeys)); ++i)
    keys.push_back({kVoiceKeys[i], CExecuteConfigScene::PLACE_VOICE + i, kKindToggles});
  return keys;
}

const std::vector<SCENE_BUTTON_KEY>& ButtonKeys() {
  static const std::vector<SCENE_BUTTON_KEY> keys = MakeConfigButtonKeys();
  return keys;
}

// Slider values and ints in 64 bits: a large max must not overflow.
int SliderToInt(int value, int max, int scale) { return int((long long)value * scale / max); }
// The reverse of SliderToInt, rounded down and kept on the bar. With a max of 50 and a scale of
// 200, a stored 100 gives 25, and a stored 300 gives 75, which is cut to 50.
int IntToSlider(int stored, int max, int scale) {
  return int(std::clamp<long long>((long long)max * stored / scale, 0, max));
}

}  // namespace

CExecuteConfigScene::~CExecuteConfigScene() = default;

// Skips empty slots, as they are before Initialize and after Finalize.
template <class Action>
void CExecuteConfigScene::_ForEachSlider(Action action) {
  for (auto& slider : m_Sliders)
    if (slider) action(*slider);
}

void CExecuteConfigScene::Initialize() {
  CGameFrameWithScript* frame = GetOwner();
  _BeginLayout();
  // Taken before any control can write, so that the cancel button can put back the values found on
  // entry.
  m_Backup.Assign(frame->GetConfigData());
  // Every slot is filled, also those without a row in kSliderTable, because _UpdateSliders
  // dereferences all of them. This must come before the layout is read, since the record readers
  // fill these objects.
  for (int i = 0; i < kSliders; ++i) {
    m_Sliders[i] = std::make_unique<CConfigMater>(&frame->GetTexturePool());
    m_Sliders[i]->m_Max = kDefaultSliderMax;
    m_Numbers[i] = std::make_unique<CConfigNumber>(&frame->GetTexturePool());
  }
  if (!_ReadLayout(kConfigLayoutFile, CSceneLayout::RECORD_OBJECT, ButtonKeys(),
                   [this](const std::string& key, CLayoutRecordReader& reader) { return _ReadOwnRecord(key, reader); }))
    return;
  _Check(PLACE_CONFIG);
  // Comes after the file is read, because a slider's position depends on the max given there.
  OnUpdateConfig(&frame->GetConfigData());
}

bool CExecuteConfigScene::_ReadOwnRecord(const std::string& key, CLayoutRecordReader& reader) {
  for (int place = 0; place < kUsedSliders; ++place) {
    if (key == kSliderTable[place].materKey) {
      _ReadSlider(place, reader);
      return true;
    }
    if (key == kSliderTable[place].numberKey) {
      _ReadNumber(place, reader);
      return true;
    }
  }
  return false;
}

void CExecuteConfigScene::_ReadSlider(int place, CLayoutRecordReader& reader) {
  struct {
    std::string image, bar, knob;
    int imageX = 0, imageY = 0, barX = 0, barY = 0, knobX = 0, knobY = 0;
    int max = kDefaultSliderMax;
    SCENE_CAPTION_RECORD caption;
  } record;
  // The order of the reads is the order of the fields in the record: three image files, three
  // positions, the max and then the caption.
  reader.ReadFile(record.image);
  reader.ReadFile(record.bar);
  reader.ReadFile(record.knob);
  reader.ReadPair(record.imageX, record.imageY);
  reader.ReadPair(record.barX, record.barY);
  reader.ReadPair(record.knobX, record.knobY);
  reader.ReadInt(record.max);
  CSceneLayout::ReadCaptionRecord(reader, record.caption);
  CConfigMater& slider = *m_Sliders[place];
  slider.m_ImageFile = record.image, slider.m_BarFile = record.bar, slider.m_KnobFile = record.knob;
  slider.m_ImagePos = POINT{record.imageX, record.imageY};
  slider.m_BarPos = POINT{record.barX, record.barY};
  slider.m_KnobPos = POINT{record.knobX, record.knobY};
  // Nothing divides by a max below 1.
  slider.m_Max = record.max < 1 ? kDefaultSliderMax : record.max;
  // The new max may be smaller than the one the value was set under.
  slider.m_Value = std::clamp(slider.m_Value, 0, slider.m_Max);
  slider.Load();
  GetLayout()->BuildCaption(kCaptionOfSlider + place, record.caption);
}

// Reads twelve entries of a file and four numbers each, then one position per digit. Position 0
// belongs to the lowest digit, because GetShownGlyphs puts the units into glyph 0.
void CExecuteConfigScene::_ReadNumber(int place, CLayoutRecordReader& reader) {
  CConfigNumber& number = *m_Numbers[place];
  for (int entry = 0; entry < kNumberEntries; ++entry) {
    std::string fields[5];
    reader.ReadFields(fields, 5);
    number.SetEntry(fields[0], entry, ::StringToInt(fields[1]), ::StringToInt(fields[2]), ::StringToInt(fields[3]),
                    ::StringToInt(fields[4]));
  }
  for (auto& position : m_DigitPositions[place]) reader.ReadPair(position[0], position[1]);
  number.Load();
}

void CExecuteConfigScene::Update() {
  CGameFrameWithScript* frame = GetOwner();
  CConfigData& config = frame->GetConfigData();
  _UpdateMessageBox();
  _UpdateQuitFade();
  GetLayout()->Update();
  _UpdateReturnKey();
  const bool buttonAsked = _UpdatePageButtons(CAPTION_WHILE_ASKING);
  const bool sliderAsked = _UpdateSliders(_IsInputBlocked());
  // The captions leave only when neither a button nor a slider asks for one; testing either alone
  // would close the other's caption.
  if (!buttonAsked && !sliderAsked) GetLayout()->LeaveCaptions();
  _AnswerQuestion();
  if (_IsOnCheck(PLACE_INIT)) {
    config.SetDefaultConfig();
    // The sliders must stand on the new integers before _SliderWrites runs further down, or it
    // would take their old positions for moves and write them back over the defaults.
    // OnUpdateConfig is what places them. The same holds for the cancel button below.
    frame->ApplyConfig();
  }
  if (_IsOnCheck(PLACE_CANCEL)) {
    config.Assign(m_Backup);
    frame->ApplyConfig();
    _Return();
  }
  if (_IsOnCheck(PLACE_OK)) _Return();
  _NavigationActions(false);
  // Both results are fetched before they are combined. Joined directly with ||, a changed option
  // would keep _SliderWrites from running in that frame. One ApplyConfig then serves both.
  const bool optionsChanged = _OptionWrites();
  const bool slidersChanged = _SliderWrites();
  if (optionsChanged || slidersChanged) frame->ApplyConfig();
}

bool CExecuteConfigScene::_UpdateSliders(bool blocked) {
  const POINT cursor = _Cursor();
  const bool held = _IsOkHeld();
  bool asked = false;
  for (int place = 0; place < kSliders; ++place) {
    CConfigMater& slider = *m_Sliders[place];
    // While input is blocked the sliders still update, but they get no cursor and ask for no
    // caption.
    if (!blocked) slider.UpdateCursor(held, cursor.x, cursor.y);
    slider.Update();
    if (blocked) continue;
    const SIZE bar = slider.GetBarSize();
    const POINT at = slider.m_BarPos;
    // The margin extends the area to the left and upwards only. A bar at x 100 with a width of 200
    // answers from x 90 to 299.
    const bool over = cursor.x >= at.x - kSliderHoverLeft && cursor.x < at.x + bar.cx &&
                      cursor.y >= at.y - kSliderHoverTop && cursor.y < at.y + bar.cy;
    // A bar without width would otherwise still match in the margin to its left.
    if (!over || bar.cx <= 0) continue;
    asked = true;
    GetLayout()->EnterCaption(kCaptionOfSlider + place);
  }
  return asked;
}

bool CExecuteConfigScene::_OptionWrites() {
  std::vector<int32_t>& ints = GetOwner()->GetConfigData().ConfigData;
  bool changed = false;
  // Every write counts as a change, also of an equal value.
  for (const OPTION& option : kOptions) {
    if (!_IsOnCheck(option.place)) continue;
    ints[size_t(option.index)] = option.value;
    changed = true;
  }
  for (int place = PLACE_VOICE; place < PLACE_VOICE_END; ++place) {
    // Maps by distance from the first voice button: the fourth button writes the fourth integer
    // from CONFIG_VOICE_TYPE_VOLUME on.
    const size_t index = size_t(CONFIG_VOICE_TYPE_VOLUME + place - PLACE_VOICE);
    if (_IsOnCheck(place)) ints[index] = kVoiceOn, changed = true;
    if (_IsOnUncheck(place)) ints[index] = kVoiceOff, changed = true;
  }
  return changed;
}

// A slider writes only once it stands elsewhere than its int puts it: the int a player never
// moved keeps its exact value (a restored or default int need not be a multiple of the step).
bool CExecuteConfigScene::_SliderWrites() {
  std::vector<int32_t>& ints = GetOwner()->GetConfigData().ConfigData;
  bool changed = false;
  for (int place = 0; place < kUsedSliders; ++place) {
    const SLIDER& row = kSliderTable[place];
    const CConfigMater& slider = *m_Sliders[place];
    int32_t& stored = ints[size_t(row.index)];
    // With a max of 10 and a scale of 100, a stored 55 puts the slider on 5. Left there, it keeps
    // the 55 instead of turning it into 50; moved to 6, it writes 60.
    if (slider.m_Value == IntToSlider(stored, slider.m_Max, row.scale)) continue;
    const int value = SliderToInt(slider.m_Value, slider.m_Max, row.scale);
    // A bar finer than its scale can move without changing the integer: with a max of 1000 and a
    // scale of 100, positions 500 and 505 both mean 50.
    if (value == stored) continue;
    stored = value;
    changed = true;
  }
  return changed;
}

// Without a layout there are no controls to set, so such a call is ignored.
void CExecuteConfigScene::OnUpdateConfig(CConfigData* config) {
  if (!config || !GetLayout()) return;
  _SetOptionButtons(*config);
  _SetSliders(*config);
}

// Checks and unchecks the buttons to match the integers. ConfigData must reach past the last voice
// entry, as the indices are used without a size check.
void CExecuteConfigScene::_SetOptionButtons(const CConfigData& config) {
  const std::vector<int32_t>& ints = config.ConfigData;
  const auto checkOne = [this](const int* places, size_t count, int checked) {
    for (size_t i = 0; i < count; ++i) places[i] == checked ? _Check(places[i]) : _Uncheck(places[i]);
  };
  for (const SCREEN_MODE& mode : kScreenModes) {
    // A stored mode that is not in the table leaves the five buttons as they are.
    if (ints[CONFIG_SCREEN_MODE] != mode.value) continue;
    for (int place : kScreenModePlaces) {
      const bool checked = place == mode.checked[0] || place == mode.checked[1];
      checked ? _Check(place) : _Uncheck(place);
    }
  }
  for (const SWITCH& sw : kSwitches) {
    // Any value other than 0 shows as on, although the buttons themselves write only 0 and 1.
    const bool on = ints[size_t(sw.index)] != 0;
    on ? _Check(sw.onPlace) : _Uncheck(sw.onPlace);
    on ? _Uncheck(sw.offPlace) : _Check(sw.offPlace);
  }
  for (const OPTION& option : kOptions)
    if (option.index == CONFIG_RIGHT_CLICK && option.value == ints[CONFIG_RIGHT_CLICK])
      checkOne(kRightClickPlaces, std::size(kRightClickPlaces), option.place);
  for (int place = PLACE_VOICE; place < PLACE_VOICE_END; ++place)
    ints[size_t(CONFIG_VOICE_TYPE_VOLUME + place - PLACE_VOICE)] != 0 ? _Check(place) : _Uncheck(place);
}

void CExecuteConfigScene::_SetSliders(const CConfigData& config) {
  for (int place = 0; place < kUsedSliders; ++place) {
    CConfigMater& slider = *m_Sliders[place];
    // Uses the same conversion as the test in _SliderWrites, so a slider placed here does not
    // count as moved.
    slider.m_Value = IntToSlider(config.ConfigData[size_t(kSliderTable[place].index)], slider.m_Max,
                                 kSliderTable[place].scale);
  }
}

// Fills the glyphs from the lowest digit up, with -1 for a position that stays empty. A stored 75
// gives 5 and 7, and a stored 100 gives 0, 0 and 1. A place without a slider row yields no glyphs
// at all.
void CExecuteConfigScene::GetShownGlyphs(int place, int glyphs[kDigits]) {
  std::fill(glyphs, glyphs + kDigits, -1);
  if (place < 0 || place >= kUsedSliders) return;
  const int stored = GetOwner()->GetConfigData().ConfigData[size_t(kSliderTable[place].index)];
  if (place == kWaitSlider) {
    // Shown as the wait left of the full 200: two digits around the display's two signs.
    const int wait = 200 - std::clamp(stored, 0, 200);
    // A stored 50 leaves a wait of 150: the first sign, 1, the second sign and 5. The units are
    // dropped, so a wait of 155 looks the same.
    glyphs[3] = kGlyphWaitHigh, glyphs[2] = wait / 100 % 10, glyphs[1] = kGlyphWaitLow, glyphs[0] = wait / 10 % 10;
    return;
  }
  // A stored value outside the scale is shown at the nearer end, and the integer itself stays
  // unchanged.
  const int value = std::clamp(stored, 0, kSliderTable[place].scale);
  if (value > 99) glyphs[2] = value / 100 % 10;
  if (value > 9) glyphs[1] = value / 10 % 10;
  glyphs[0] = value % 10;
}

void CExecuteConfigScene::_DrawNumbers() {
  for (int place = 0; place < kUsedSliders; ++place) {
    int glyphs[kDigits];
    GetShownGlyphs(place, glyphs);
    for (int digit = 0; digit < kDigits; ++digit) {
      // Empty positions are skipped, so a short number has no leading zeros.
      if (glyphs[digit] < 0) continue;
      const int* at = m_DigitPositions[place][digit];
      m_Numbers[place]->Draw(glyphs[digit], float(at[0]), float(at[1]), G3D::kOpaqueWhite);
    }
  }
}

void CExecuteConfigScene::Draw() {
  CSceneLayout& layout = *GetLayout();
  layout.DrawObjects();
  layout.DrawButtons();
  _ForEachSlider([](CConfigMater& slider) { slider.Draw(); });
  _DrawNumbers();
  // Captions are drawn after the sliders and numbers so that these do not cover them; the message
  // box and the fade come last, over everything.
  _DrawCaptions();
  _DrawMessageBoxAndFade();
}

void CExecuteConfigScene::Restore() {
  CLayoutExecuteScene::Restore();
  _ForEachSlider([](CConfigMater& slider) { slider.Restore(); });
}

void CExecuteConfigScene::Suspend() {
  CLayoutExecuteScene::Suspend();
  _ForEachSlider([](CConfigMater& slider) { slider.Suspend(); });
}

void CExecuteConfigScene::Resume() {
  CLayoutExecuteScene::Resume();
  _ForEachSlider([](CConfigMater& slider) { slider.Resume(); });
}

void CExecuteConfigScene::Finalize() {
  _EndLayout();
  // Leaves the slots empty, which _ForEachSlider allows for; _UpdateSliders and _DrawNumbers need
  // Initialize to fill them again first.
  for (auto& slider : m_Sliders) slider.reset();
  for (auto& number : m_Numbers) number.reset();
}

}  // namespace VostGameSDK4th::GameFrameWithScript
