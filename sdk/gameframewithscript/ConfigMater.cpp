/*
 * Turns a held cursor into a slider value and draws the bar, picture and knob from that value.
 * Load takes one pool reference per image and Release gives it back. Suspend and Resume act on the
 * shared textures themselves and leave the references alone.
 */
#include "sdk/gameframewithscript/ConfigMater.h"

namespace VostGameSDK4th::GameFrameWithScript {
namespace {
// The cursor reaches the bar this far beyond its ends, so 0 and max are easy to hit.
constexpr int kMarginX = 20;
constexpr int kMarginTop = 5;
constexpr int kMarginBottom = 10;
}  // namespace

template <class Action>
void CConfigMater::_ForEachImage(Action action) {
  // The action receives the member itself, which lets Release set it to null through a reference.
  for (ITexture** image : {&m_Image, &m_Bar, &m_Knob}) action(*image);
}

void CConfigMater::Load() {
  // Gives back the references of an earlier Load, which would otherwise never be released.
  Release();
  m_Image = m_Pool->GetTexture(m_ImageFile, true);
  m_Bar = m_Pool->GetTexture(m_BarFile, true);
  m_Knob = m_Pool->GetTexture(m_KnobFile, true);
}

void CConfigMater::Release() {
  _ForEachImage([this](ITexture*& image) {
    if (image) m_Pool->ReleaseTexture(image);
    image = nullptr;
  });
}

void CConfigMater::Suspend() {
  _ForEachImage([](ITexture* image) {
    if (image) image->Unload();
  });
}

void CConfigMater::Resume() {
  _ForEachImage([](ITexture* image) {
    if (image) image->Reload();
  });
}

void CConfigMater::UpdateCursor(bool held, int x, int y) {
  if (!m_Bar || !held) return;
  const SIZE size = m_Bar->GetSize();
  // Also keeps the division by the width below from dividing by zero.
  if (size.cx <= 0) return;
  const int bx = m_BarPos.x, by = m_BarPos.y;
  if (x < bx - kMarginX || x >= bx + size.cx + kMarginX) return;
  if (y < by - kMarginTop || y >= by + size.cy + kMarginBottom) return;
  // Each of the max + 1 values owns an equal share of the width; 64 bits for large maxima.
  const long long value = (long long)(x - bx) * ((long long)m_Max + 1) / size.cx;
  // The margins give values outside the range, so they are clamped. With width 200 and max 100, x
  // 100 pixels in gives 100 * 101 / 200 = 50, 10 pixels before the bar gives 0, and 205 pixels in
  // gives 103, cut to 100.
  m_Value = int(value < 0 ? 0 : value > m_Max ? m_Max : value);
}

void CConfigMater::Draw() {
  if (!m_Image || !m_Bar || m_Max < 1) return;
  const SIZE size = m_Bar->GetSize();
  // Multiplies before dividing to keep the fraction: value 50 of 100 on a 200-pixel bar fills 100
  // pixels.
  const float fill = float((long long)m_Value * size.cx / m_Max);
  const float bx = float(m_BarPos.x), by = float(m_BarPos.y), h = float(size.cy);
  using Base::Graphics::Graphics3D::RECTF;
  m_Bar->DrawRect(RECTF{bx, by, bx + fill, by + h}, RECTF{0, 0, fill, h}, 0xFFFFFFFF);
  m_Image->Draw(float(m_ImagePos.x), float(m_ImagePos.y), 0xFFFFFFFF);
  if (m_Knob) m_Knob->Draw(float(m_KnobPos.x) + fill, float(m_KnobPos.y), 0xFFFFFFFF);
}

}  // namespace VostGameSDK4th::GameFrameWithScript
