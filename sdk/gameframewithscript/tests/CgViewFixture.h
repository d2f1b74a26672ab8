// A frame resting on a script scene, with a CG list in cfg\cg_view2.ini, the unlock flags the
// test sets and the cancel key bound, from which the CG gallery and viewer are opened.
#pragma once

#include "sdk/gameframewithscript/CgViewSelection.h"
#include "sdk/gameframewithscript/tests/FrameFixture.h"

#include <algorithm>
#include <set>
#include <vector>

namespace GameFrameWithScriptTesting {

class CgViewFixture : public FrameFixture {
 protected:
  static constexpr int kCancelKey = 0x1B;

  // One CG record: its category, thumbnail and caption, and per variant its unlock number, picture
  // and second picture (empty: none).
  struct CG {
    int category;
    std::string thumbnail, caption;
    struct VARIANT {
      int id;
      std::string image, overlay;
    };
    std::vector<VARIANT> variants;
  };

  void SetUp() override {
    FrameFixture::SetUp();
    m_VirtualKey.Bind(1, &m_Keyboard, kCancelKey);
  }

  void WriteCgList(const std::vector<CG>& cgs) {
    std::string text;
    for (const CG& cg : cgs) {
      text += "#p " + std::to_string(cg.category) + " " + Or(cg.thumbnail) + " " + Or(cg.caption) + "\n";
      for (const CG::VARIANT& variant : cg.variants)
        text += "0 " + std::to_string(variant.id) + " " + variant.image + (variant.overlay.empty() ? "" : " " + variant.overlay) + "\n";
      text += "##\n";
    }
    WriteCfg("cg_view2.ini", text);
  }
  // A frame on a waiting script scene with exactly the given CG flags set.
  CGameFrameWithScript& StartFrame(const std::set<int>& unlocked) {
    WriteFile("scene.nut", "function scene() { while (true) Suspend(); }\n");
    CGameFrameWithScript& frame = MakeFrame();
    std::vector<int32_t>& flags = frame.GetConfigData().CgViewFlag;
    std::fill(flags.begin(), flags.end(), 0);
    for (int id : unlocked) flags[size_t(id)] = 1;
    frame.SetStartScript("scene.nut", "scene");
    frame.Start();
    Frames(2);
    return frame;
  }
  template <class Scene>
  Scene* SceneOf(int32_t kind) {
    return dynamic_cast<Scene*>(m_GameFrame->GetSceneControl().GetTaskControl().GetTask(kind));
  }
  int32_t CurrentKind() { return m_GameFrame->GetSceneControl().GetCurrentKind(); }
  // A click at (x, y): pressed for one frame, then released for seven, so that a button that
  // unchecks itself is ready again.
  static constexpr int kClickFrames = 8;
  void Click(int x, int y) {
    m_Mouse.pos = POINT{x, y};
    m_Mouse.down = true;
    Frames(1);
    m_Mouse.down = false;
    Frames(kClickFrames - 1);
  }
  void Cancel() {
    m_Keyboard.now.insert(kCancelKey);
    Frames(1);
    m_Keyboard.now.erase(kCancelKey);
  }
  // The button record lines of a layout file: five state cells in one row of `image`.
  static std::string ButtonRecord(const std::string& key, const std::string& image, int x, int y,
                                  const std::string& caption = "", int captionX = 0, int captionY = 0) {
    return key + "\n" + image + "\n" + std::to_string(x) + "," + std::to_string(y) + "\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n" +
           caption + "\n" + std::to_string(captionX) + "," + std::to_string(captionY) + "\n0,0\n0,0\n1\n##\n";
  }
  // Sizes of the quads drawn by one draw of the frame.
  std::vector<SIZE> DrawnSizes() {
    StartRecording();
    if (m_Frame->BeginScene()) {
      m_GameFrame->Draw();
      m_Frame->EndScene();
    }
    std::vector<SIZE> sizes;
    for (const auto& quad : DrawnQuads()) {
      const POINT a = TopLeft(quad), b = BottomRight(quad);
      sizes.push_back(SIZE{b.x - a.x, b.y - a.y});
    }
    return sizes;
  }
  static bool Has(const std::vector<SIZE>& sizes, int width, int height) {
    return std::any_of(sizes.begin(), sizes.end(), [&](SIZE s) { return s.cx == width && s.cy == height; });
  }

 private:
  static std::string Or(const std::string& name) { return name.empty() ? "none" : name; }
};

}  // namespace GameFrameWithScriptTesting
