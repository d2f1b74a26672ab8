/*
 * Shows eight configuration values as sliders and lets the player change them, with one row of
 * kSliderLayouts describing each. Act handles the step buttons, while UpdateSliders handles track
 * clicks and starts a drag, which _Drag then carries on through m_Dragging and m_DragSlider. The
 * values live in the host's configuration, so KnobX and the drawing read them afresh and no copy
 * has to be kept in step. Create has to come before input or drawing, since both use the sizes of
 * the loaded pictures.
 */
#include "game/menu/ConfigSliderPage.h"

#include "game/app/App.h"
#include "game/core/GameConfigSlot.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuScreen.h"
#include "sdk/base/math/Matrix2D.h"

#include <algorithm>

namespace Velmora {

namespace {

using VostGameSDK4th::Base::Math::MatrixProduct;
using VostGameSDK4th::Base::Math::Scaling;
using VostGameSDK4th::Base::Math::Translation;

// Two buttons to a slider, minus then plus, in the order of kSliderLayouts: button 7 belongs to
// slider 7 / 2 = 3 and, being odd, is its plus.
const PlainButtonLayout kStepLayouts[] = {
    {0, 60, 320, -1, BUTTON_PUSH},  {1, 500, 320, -1, BUTTON_PUSH},  {0, 60, 517, -1, BUTTON_PUSH},
    {1, 500, 517, -1, BUTTON_PUSH}, {0, 60, 573, -1, BUTTON_PUSH},   {1, 500, 573, -1, BUTTON_PUSH},
    {0, 60, 629, -1, BUTTON_PUSH},  {1, 500, 629, -1, BUTTON_PUSH},  {0, 596, 320, -1, BUTTON_PUSH},
    {1, 1036, 320, -1, BUTTON_PUSH}, {0, 596, 376, -1, BUTTON_PUSH}, {1, 1036, 376, -1, BUTTON_PUSH},
    {0, 596, 432, -1, BUTTON_PUSH}, {1, 1036, 432, -1, BUTTON_PUSH}, {0, 596, 488, -1, BUTTON_PUSH},
    {1, 1036, 488, -1, BUTTON_PUSH},
};

// config is a configuration slot and caption an index into the host's captions. unitsPerValue is
// the design width of one step: 100 steps of 4 and 200 steps of 2 both give a run of 400, so
// maximum and unitsPerValue must change together.
struct SliderLayout {
  int config, maximum, caption;
  float trackX, trackY, fillX, fillY, knobY;
  float digitX[3], digitY;
  int unitsPerValue;
  float dragOrigin;
};
constexpr SliderLayout kSliderLayouts[CConfigSliderPage::kSliders] = {
    {6, 100, 5, 85, 325, 89, 329, 321, {427, 449, 468}, 299, 4, 76},
    {4, 100, 8, 85, 522, 89, 526, 518, {427, 449, 468}, 496, 4, 76},
    {5, 100, 9, 85, 578, 89, 582, 574, {427, 449, 468}, 552, 4, 76},
    {12, 200, 10, 85, 634, 89, 638, 630, {427, 449, 468}, 608, 2, 76},
    {8, 100, 14, 621, 325, 625, 329, 321, {953, 971, 989}, 299, 4, 612},
    {9, 100, 15, 621, 381, 625, 385, 377, {953, 971, 989}, 355, 4, 612},
    {10, 100, 16, 621, 437, 625, 441, 433, {953, 971, 989}, 411, 4, 612},
    {199, 100, 17, 621, 493, 625, 497, 489, {953, 971, 989}, 467, 4, 612},
};
// Added to dragOrigin this nearly reaches the left edge of the fill: 76 + 12.5 = 88.5 against a
// fillX of 89.
constexpr float kDragGrip = 12.5f;

}  // namespace

ScenePictureFiles CConfigSliderPage::Pictures() {
  return {"obj\\h002_003.bmp", "obj\\h002_001.bmp", "obj\\h002_002.bmp", "obj\\h002_000.bmp", "obj\\h002_004.bmp"};
}

void CConfigSliderPage::Create() {
  const ScenePictureFiles pictures = Pictures();
  // The first picture is the button sheet; the other four must stay in the order track, fill,
  // knob, digits.
  CreatePageButtons(m_Host, m_Step, m_StepButtons, pictures[0], kStepLayouts, 2);
  LoadScenePictures({&m_Track, &m_Fill, &m_Knob, &m_DigitPicture},
                    ScenePictureFiles(pictures.begin() + 1, pictures.end()));
  m_Digits = VostGameSDK4th::GameBase::CDivideTexture(&m_DigitPicture, 10, 1);
}

void CConfigSliderPage::Restore() {
  m_StepButtons.Restore();
  for (const SliderLayout& slider : kSliderLayouts) m_Host.Caption(slider.caption).Restore();
}

void CConfigSliderPage::Release() {
  ReleasePageButtons(m_Step, m_StepButtons);
  for (CTextureMulti* picture : {&m_Track, &m_Fill, &m_Knob, &m_DigitPicture}) picture->Release();
  // m_Digits was made from a pointer to the digit picture, so it is reset along with it.
  m_Digits = VostGameSDK4th::GameBase::CDivideTexture();
}

void CConfigSliderPage::Act() {
  CApp& app = m_Host.App();
  for (int b = 0; b < int(m_Step.size()); ++b) {
    if (!m_Step[size_t(b)].IsOnCheck()) continue;
    app.PlaySystemSound0();
    const SliderLayout& slider = kSliderLayouts[b / 2];
    int& value = m_Host.Config(slider.config);
    if (b % 2 == 0 && value > 0) --value;
    if (b % 2 == 1 && value < slider.maximum) ++value;
    m_Host.Apply(true);
  }
}

int CConfigSliderPage::KnobX(int n) {
  const SliderLayout& slider = kSliderLayouts[n];
  const int h = m_Knob.GetSize().cx / 2;
  // Puts the middle of the knob at the end of the fill. On slider 0 with value 50 and a knob 26
  // wide, that is 89 - 13 + 4 * 50 = 276 design pixels, which are then scaled.
  const float design = slider.fillX - float(h) + float(slider.unitsPerValue * m_Host.Config(slider.config));
  return ScaleToPixels(design, m_Host.Scale());
}

void CConfigSliderPage::UpdateSliders(POINT cursor, bool buttonUnderCursor) {
  CApp& app = m_Host.App();
  const float s = m_Host.Scale();
  const bool pushed = app.GetVirtualKey().IsPush(GK_OK);
  if (!app.GetVirtualKey().IsDown(GK_OK)) m_Dragging = false;
  const SIZE track = m_Track.GetSize(), knob = m_Knob.GetSize();
  auto inside = [&](int left, int top, int width, int height) {
    return cursor.x >= left && cursor.x < left + width && cursor.y >= top && cursor.y < top + height;
  };
  for (int n = 0; n < kSliders; ++n) {
    const SliderLayout& slider = kSliderLayouts[n];
    const int trackLeft = ScaleToPixels(slider.trackX, s), trackTop = ScaleToPixels(slider.trackY, s);
    const bool inTrack = inside(trackLeft, trackTop, ScaleToPixels(float(track.cx), s), ScaleToPixels(float(track.cy), s));
    VostGameSDK4th::GameBase::CFadeMotionTexture& caption = m_Host.Caption(slider.caption);
    if (inTrack) {
      if (!caption.IsVisible()) caption.StartIn();
    } else {
      caption.StartOut();
    }
    if (!pushed || buttonUnderCursor || m_Dragging) continue;
    const int knobLeft = KnobX(n), knobTop = ScaleToPixels(slider.knobY, s);
    // The knob is tested before the track it lies on, so grabbing it does not also step the value
    // by ten.
    if (inside(knobLeft, knobTop, ScaleToPixels(float(knob.cx), s), ScaleToPixels(float(knob.cy), s))) {
      m_Dragging = true;
      m_DragSlider = n;
      continue;
    }
    if (!inTrack) continue;
    int& value = m_Host.Config(slider.config);
    // Clamping shortens a step near the ends: 95 goes to 100, and 4 goes to 0.
    value = std::clamp(value + (cursor.x <= knobLeft ? -10 : 10), 0, slider.maximum);
    m_Host.Apply(true);
  }
  if (m_Dragging) _Drag(cursor);
}

void CConfigSliderPage::_Drag(POINT cursor) {
  const float s = m_Host.Scale();
  const SliderLayout& slider = kSliderLayouts[m_DragSlider];
  const int span = ScaleToPixels(float(m_Fill.GetSize().cx), s);
  // A fill picture that did not load gives no scale: the value stays.
  if (span <= 0) return;
  const int offset = cursor.x - ScaleToPixels(kDragGrip, s) - ScaleToPixels(slider.dragOrigin, s);
  // Multiplying before dividing keeps the precision: an offset of 203 on a span of 400 gives 203 *
  // 100 / 400 = 50. A cursor left of the run gives a negative offset, which is clamped to 0.
  m_Host.Config(slider.config) = std::clamp(offset * slider.maximum / span, 0, slider.maximum);
  m_Host.Apply(false);
}

void CConfigSliderPage::UpdateCaptions() {
  for (const SliderLayout& slider : kSliderLayouts) m_Host.Caption(slider.caption).Update();
}

void CConfigSliderPage::_DrawDigit(int digit, float x, float y) {
  const D3DMATRIX placed = DesignPlacement(x, y, m_Host.Scale());
  m_Digits.DrawTransform(placed, 0, 0, kConfigPictureColour, digit, 0);
}

void CConfigSliderPage::DrawSliders() {
  const float s = m_Host.Scale();
  const D3DMATRIX S = Scaling(s, s);
  const SIZE fill = m_Fill.GetSize();
  for (const SliderLayout& slider : kSliderLayouts) {
    const int v = m_Host.Config(slider.config);
    // The fill is stretched to the value: 4 * 50 over a picture 400 wide is 0.5. A picture without
    // width is skipped, as it would mean dividing by zero.
    if (v > 0 && fill.cx > 0)
      m_Host.DrawPicture(m_Fill, slider.fillX, slider.fillY, float(slider.unitsPerValue * v) / float(fill.cx), 1);
  }
  for (const SliderLayout& slider : kSliderLayouts) m_Host.DrawPicture(m_Track, slider.trackX, slider.trackY);
  for (int n = 0; n < kSliders; ++n) {
    // KnobX already returns window pixels, so the move comes after the scaling and is not scaled
    // again.
    const D3DMATRIX knob = MatrixProduct(S, Translation(float(KnobX(n)), float(ScaleToPixels(kSliderLayouts[n].knobY, s))));
    m_Knob.DrawTransform(&knob, 0, 0, kConfigPictureColour);
  }
  for (int n = 0; n < kSliders; ++n) {
    const SliderLayout& slider = kSliderLayouts[n];
    const int v = m_Host.Config(slider.config);
    // Slider 3, the one that goes up to 200, always shows three digits, 7 as 007; the others drop
    // leading zeros.
    const bool padded = n == 3;
    if (padded || v >= 100) _DrawDigit(v / 100 % 10, slider.digitX[0], slider.digitY);
    if (padded || v >= 10) _DrawDigit(v / 10 % 10, slider.digitX[1], slider.digitY);
    if (v >= 0) _DrawDigit(v % 10, slider.digitX[2], slider.digitY);
  }
}

void CConfigSliderPage::DrawSliderCaptions(const D3DMATRIX& scale) {
  // Only the drawing stops here; UpdateCaptions keeps the fades running.
  if (m_Host.Config(CONFIG_CAPTIONS) == 0) return;
  for (const SliderLayout& slider : kSliderLayouts) m_Host.Caption(slider.caption).DrawTransform(&scale);
}

}  // namespace Velmora
