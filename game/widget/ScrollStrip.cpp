/*
 * Keeps a decorative band moving along the screen's top and bottom edges. Create loads the picture
 * and fills the item list, the first half for the top edge and the rest for the bottom; Update
 * shifts the items and Draw repeats each one side by side. Positions stay in design pixels and
 * meet the scale only in Draw.
 */
#include "game/widget/ScrollStrip.h"

#include "sdk/base/math/Matrix2D.h"

namespace {

using VostGameSDK4th::Base::Math::MatrixProduct;
using VostGameSDK4th::Base::Math::Scaling;
using VostGameSDK4th::Base::Math::Translation;

constexpr float kBottomY = 641;

}  // namespace

CScrollStrip::~CScrollStrip() { CTextureMulti::Release(); }

void CScrollStrip::Create(float speed, float scale) {
  m_Items.clear();
  CreateFromFile("obj\\d000_205.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  m_Scale = scale;
  const float W = _Width();
  for (int i = 0; i < kItemCount; ++i) {
    const bool top = i < kItemCount / 2;
    m_Items.push_back(SCROLL_STRIP_ITEM{speed, top ? W : 0.0f, top ? 0.0f : kBottomY, 0xFFFFFFFF});
  }
}

void CreateMenuScrollStrip(CScrollStrip& strip, float scale) {
  constexpr float kOffsets[CScrollStrip::kItemCount] = {0, -500, 0, 500};
  constexpr float kSpeeds[CScrollStrip::kItemCount] = {1.0f, 0.5f, 1.0f, 0.5f};
  constexpr D3DCOLOR kColors[CScrollStrip::kItemCount] = {0xFFFFFFFF, 0x64FFFFFF, 0xFFFFFFFF, 0x64FFFFFF};
  strip.Create(0.5f, scale);
  for (int i = 0; i < CScrollStrip::kItemCount; ++i) {
    // The offsets add to the start positions from Create: item 1 begins at the strip width minus
    // 500.
    strip.MoveItem(i, kOffsets[i], 0);
    strip.m_Items[size_t(i)].speed = kSpeeds[i];
    strip.m_Items[size_t(i)].color = kColors[i];
  }
}

void CScrollStrip::MoveItem(int index, float dx, float dy) {
  if (index < 0 || index >= int(m_Items.size())) return;
  // kStripStep is a marker, not a distance: with four items it becomes half the strip width.
  if (dx == kStripStep) dx = _Width() / float(m_Items.size() / 2);
  m_Items[index].x += dx;
  m_Items[index].y += dy;
}

void CScrollStrip::Update() {
  const float W = _Width();
  const size_t half = m_Items.size() / 2;
  for (size_t i = 0; i < m_Items.size(); ++i) {
    SCROLL_STRIP_ITEM& item = m_Items[i];
    if (i < half) {
      item.x += item.speed;
      // Jumping back by one width goes unnoticed because Draw shows copies at x - W, x and x + W.
      if (item.x >= W) item.x = 0;
    } else {
      item.x -= item.speed;
      if (item.x <= 0) item.x = W;
    }
  }
}

void CScrollStrip::Draw() {
  const float W = _Width();
  const D3DMATRIX scale = Scaling(m_Scale, m_Scale);
  for (const SCROLL_STRIP_ITEM& item : m_Items) {
    for (float x : {item.x - W, item.x, item.x + W}) {
      const D3DMATRIX placed = MatrixProduct(scale, Translation(x * m_Scale, item.y * m_Scale));
      DrawTransform(&placed, 0, 0, item.color);
    }
  }
}
