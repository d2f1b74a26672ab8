// The endless band of a decorative picture along the top and bottom edges of the menu scenes:
// items of the top half scroll right, those of the bottom half left, each drawn three times
// side by side so the band is covered wherever it stands.
#pragma once

#include "sdk/graphics3d/TextureMulti.h"

#include <cstdint>
#include <vector>

struct SCROLL_STRIP_ITEM {
  float speed;  // design pixels per frame
  float x, y;   // design pixels
  D3DCOLOR color;
};

class CScrollStrip : public VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti {
 public:
  static constexpr int kItemCount = 4;
  // MoveItem's dx for one strip width divided by half the item count.
  static constexpr float kStripStep = -9999;

  ~CScrollStrip() override;

  void Create(float speed, float scale);
  void MoveItem(int index, float dx, float dy);
  void Update();
  void Draw();

  float m_Scale = 1.0f;
  std::vector<SCROLL_STRIP_ITEM> m_Items;  // the owner may change speeds and colours

 private:
  float _Width() { return float(GetSize().cx); }
};

// The band every menu scene shows: along each edge an opaque copy at one design pixel a frame and
// a faint one at half that speed, 500 pixels behind.
void CreateMenuScrollStrip(CScrollStrip& strip, float scale);
