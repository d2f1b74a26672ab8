// The glasses companion of a picture layer: the same picture seen only through a square
// window whose lower-right corner follows the mouse pointer, while the glasses content is
// installed and the glasses are on. Save thumbnails never show it.
#pragma once

#include "sdk/gamelibrary/cg/TalkCgImage.h"

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageGlasses2 : public CTalkCgImage {
 public:
  static constexpr int kType = 17;
  // The window's side in design pixels.
  static constexpr int kWindowSize = 108;

  void Draw() override;
  int GetType() override { return kType; }
  void SetPositionZ(int) override {}
  int GetPositionZ() override { return 0; }
  bool DrawSmall() override { return false; }

  using CTalkCgImage::Load;
  virtual bool Load(const std::string& file) { return CTalkCgImage::Load(file, false); }

  // The window on the screen for the pointer and the picture now; false when it shows nothing
  // of the picture.
  bool GetWindow(RECT* window);

 protected:
  void _DrawSharp(const D3DMATRIX& screen, D3DCOLOR color) override;

 private:
  RECT m_Window{};
};

}  // namespace VostGameSDK4th::GameLibrary
