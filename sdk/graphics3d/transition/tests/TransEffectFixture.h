// A device on a screen of a chosen size, pictures that record the draw forms the effects call on
// them (and still draw), and the textured triangles and quads the device was asked to draw.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sdk/graphics3d/DrawTypes.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/TextureSingle.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"

namespace Graphics3DTesting {

// One call of a draw form or copy on a picture: dst is where it lands, src what it reads.
struct PictureCall {
  std::string form;  // "Draw", "DrawSrc", "DrawRect", "Copy"
  G3D::RECTF dst, src;
  D3DCOLOR color;
};

inline bool SameRect(const G3D::RECTF& a, const G3D::RECTF& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Show(const G3D::RECTF& r) {
  return '(' + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

template <class Base>
class RecordingPicture : public Base {
 public:
  bool Draw(float x, float y, D3DCOLOR color) override {
    const SIZE size = Base::GetSize();
    m_Calls.push_back({"Draw", {x, y, x + size.cx, y + size.cy}, {0, 0, float(size.cx), float(size.cy)}, color});
    return Base::Draw(x, y, color);
  }
  bool DrawSrc(float x, float y, G3D::RECTF src, D3DCOLOR color) override {
    m_Calls.push_back({"DrawSrc", {x, y, x + (src.right - src.left), y + (src.bottom - src.top)}, src, color});
    return Base::DrawSrc(x, y, src, color);
  }
  bool DrawRect(G3D::RECTF dst, G3D::RECTF src, D3DCOLOR color) override {
    m_Calls.push_back({"DrawRect", dst, src, color});
    return Base::DrawRect(dst, src, color);
  }
  bool CopyFromD3DSurface(G3D::CD3DSurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                          int height) override {
    m_Calls.push_back({"Copy", {float(dstX), float(dstY), float(dstX + width), float(dstY + height)},
                       {float(srcX), float(srcY), float(srcX + width), float(srcY + height)}, 0});
    return Base::CopyFromD3DSurface(source, dstX, dstY, srcX, srcY, width, height);
  }
  std::vector<PictureCall> Take() { return std::exchange(m_Calls, {}); }

 private:
  std::vector<PictureCall> m_Calls;
};

using Picture = RecordingPicture<G3D::CTextureSingle>;
using TiledPicture = RecordingPicture<G3D::CTextureMulti>;

// Reduce into the corner, copy back, enlarge: the three calls on one picture.
inline void ExpectSqueezedThroughCorner(const std::vector<PictureCall>& calls, G3D::RECTF full, G3D::RECTF reduced, D3DCOLOR color) {
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("DrawRect", calls[0].form);
  EXPECT_TRUE(SameRect(reduced, calls[0].dst) && SameRect(full, calls[0].src)) << Show(calls[0].dst);
  EXPECT_EQ("Copy", calls[1].form);
  EXPECT_TRUE(SameRect(reduced, calls[1].dst) && SameRect(reduced, calls[1].src)) << Show(calls[1].dst);
  EXPECT_EQ("DrawRect", calls[2].form);
  EXPECT_TRUE(SameRect(full, calls[2].dst) && SameRect(reduced, calls[2].src)) << Show(calls[2].src);
  EXPECT_EQ(color, calls[2].color);
}

// A textured primitive the device drew from memory.
struct DrawnPrimitive {
  std::vector<G3D::DRAW_VERTEX> vertices;
};

class TransEffectFixture : public GraphicsFixture {
 protected:
  // The draw frame on a window whose client area (and back buffer) is width x height.
  void StartScreen(int width, int height, const Machine& machine = Machine()) {
    UseMachine(machine);
    m_App = std::make_unique<TestApp>();
    ASSERT_TRUE(m_App->Open("TransEffectTest", width, height));
    Activate();
    m_Frame = std::make_unique<G3D::CDirect3DDrawFrame>();
    ASSERT_NE(nullptr, Device());
    ASSERT_TRUE(m_Frame->BeginScene());
  }

  // A picture in the display format, as the driver captures them: of the size in one colour, or
  // (colour 0) with every column in a colour of its own.
  template <class P>
  void MakePicture(P& picture, int width, int height, D3DCOLOR color = 0) {
    ASSERT_TRUE(picture.Create(width, height, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
    if (color) {
      ASSERT_TRUE(picture.Fill(color));
      return;
    }
    for (int x = 0; x < width; ++x)
      ASSERT_TRUE(picture.FillRect(ColumnColor(x), RECT{x, 0, x + 1, height}));
  }
  static D3DCOLOR ColumnColor(int x) {
    return 0xFF000000 | ((DWORD(x * 37 + 11) & 0xFF) << 16) | ((DWORD(x * 3) & 0xFF) << 8) | (DWORD(x * 5) & 0xFF);
  }

  // The textured primitives drawn from memory since recording started.
  std::vector<DrawnPrimitive> DrawnPrimitives() {
    std::vector<DrawnPrimitive> drawn;
    for (const auto& call : Recorded()) {
      if (call.name != "DrawPrimitiveUP" || call.args[2] != sizeof(G3D::DRAW_VERTEX)) continue;
      DrawnPrimitive primitive;
      primitive.vertices.resize(call.vertices.size() / sizeof(G3D::DRAW_VERTEX));
      std::memcpy(primitive.vertices.data(), call.vertices.data(), primitive.vertices.size() * sizeof(G3D::DRAW_VERTEX));
      drawn.push_back(std::move(primitive));
    }
    return drawn;
  }
  // A two-picture effect at its ends (the old picture whole at 0, the new one at 1023) and with a
  // null argument (false).
  void ExpectBothEnds(G3D::ITrans3DBase& effect, Picture& oldImage, Picture& newImage) {
    oldImage.Take();
    newImage.Take();
    EXPECT_TRUE(effect.DrawBoth(Device(), &oldImage, &newImage, 0));
    EXPECT_EQ(1u, oldImage.Take().size());
    EXPECT_TRUE(newImage.Take().empty());
    EXPECT_TRUE(effect.DrawBoth(Device(), &oldImage, &newImage, 1023));
    EXPECT_TRUE(oldImage.Take().empty());
    const auto whole = newImage.Take();
    ASSERT_EQ(1u, whole.size());
    EXPECT_EQ("Draw", whole[0].form);
    EXPECT_FALSE(effect.DrawBoth(nullptr, &oldImage, &newImage, 5));
    EXPECT_FALSE(effect.DrawBoth(Device(), nullptr, &newImage, 5));
    EXPECT_FALSE(effect.DrawBoth(Device(), &oldImage, nullptr, 5));
  }
  int CountCalls(const std::vector<vost::d3d8::RecordedCall>& calls, const std::string& name) {
    int count = 0;
    for (const auto& call : calls) count += call.name == name;
    return count;
  }
};

}  // namespace Graphics3DTesting
