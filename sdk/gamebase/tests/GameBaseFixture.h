// A headless window with the software device for the game-layer tests, with helpers that make
// small pictures, read back the quads the draws sent and the stage-0 filter they left.
#pragma once

#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/TextureSingle.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace GameBaseTesting {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
using G3D::DRAW_VERTEX;

class GameBaseFixture : public Graphics3DTesting::GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    StartFrame();
  }

  // A managed A8R8G8B8 picture whose pixel (x, y) is `pixel(x, y)`.
  std::unique_ptr<G3D::CTextureSingle> MakeTexture(int width, int height,
                                                   const std::function<D3DCOLOR(int, int)>& pixel) {
    auto texture = std::make_unique<G3D::CTextureSingle>();
    EXPECT_TRUE(texture->Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) texture->FillRect(pixel(x, y), RECT{x, y, x + 1, y + 1});
    return texture;
  }
  std::unique_ptr<G3D::CTextureSingle> MakeSolid(int width, int height, D3DCOLOR color = 0xFFFFFFFF) {
    auto texture = std::make_unique<G3D::CTextureSingle>();
    EXPECT_TRUE(texture->Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    texture->Fill(color);
    return texture;
  }

  // Stage-0 filter changes to `filter` among the recorded calls.
  static int FilterSets(const std::vector<vost::d3d8::RecordedCall>& calls, DWORD filter) {
    int count = 0;
    for (const auto& call : calls)
      if (call.name == "SetTextureStageState" && call.args.size() == 3 && call.args[0] == 0 &&
          call.args[1] == D3DTSS_MINFILTER && call.args[2] == filter)
        ++count;
    return count;
  }
  DWORD MinFilter() { return StageState(D3DTSS_MINFILTER); }
  DWORD MagFilter() { return StageState(D3DTSS_MAGFILTER); }
  void SetFilter(DWORD filter) {
    Raw()->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    Raw()->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
  }

 private:
  DWORD StageState(D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    Raw()->GetTextureStageState(0, type, &value);
    return value;
  }
};

}  // namespace GameBaseTesting
