// A frame resting on a script scene, with a CG list in cfg\cg_view2.ini, the unlock flags the
// test sets and the cancel key bound, from which the frame's menu scenes are opened.
#pragma once

#include "sdk/gameframewithscript/CgViewSelection.h"
#include "sdk/gameframewithscript/tests/FrameFixture.h"

#include <algorithm>
#include <set>
#include <vector>

namespace GameFrameWithScriptTesting {

class FrameMenuFixture : public FrameFixture {
 protected:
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
  // The button record lines of a layout file: five state cells in one row of `image`; no caption
  // is a line of one empty field (an empty line would be passed over).
  static std::string ButtonRecord(const std::string& key, const std::string& image, int x, int y,
                                  const std::string& caption = "", int captionX = 0, int captionY = 0) {
    return key + "\n" + image + "\n" + std::to_string(x) + "," + std::to_string(y) + "\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n" +
           (caption.empty() ? "," : caption) + "\n" + std::to_string(captionX) + "," + std::to_string(captionY) + "\n0,0\n0,0\n1\n##\n";
  }
  // The viewer's controls (cfg\CgViewSceneInner.ini): buttons 10 x 6 on a row at y 30 (auto, next
  // variant, next CG, window, exit), a 40 x 8 plate under them, and glyph g of the number display
  // 2 + g pixels wide and 3 high at positions 0-4 (x 2, 10, 18, 26, 34 at y 2).
  static constexpr int kViewerButtonY = 30;
  static constexpr int kViewerAuto = 1, kViewerNextVariant = 13, kViewerNextCg = 25, kViewerWindow = 37,
                       kViewerExit = 49;  // x inside each
  void WriteViewerLayout() {
    const std::string button = Image("button.bmp", 50, 6);
    std::string text = "// the viewer's controls\n#plate\n" + Image("plate.bmp", 40, 8) + "\n0," +
                       std::to_string(kViewerButtonY) + "\n1,1\n0,0\n##\n#number\n";
    for (int glyph = 0; glyph <= 10; ++glyph)
      text += Image("glyph" + std::to_string(glyph) + ".bmp", 2 + glyph, 3) + ",1,1,0,0\n";
    for (int position = 0; position < 5; ++position) text += std::to_string(2 + 8 * position) + ",2\n";
    text += "##\n";
    const char* keys[5] = {"#button_auto", "#button_nextsub", "#button_nextcg", "#button_win", "#button_exit"};
    for (int place = 0; place < 5; ++place) text += ButtonRecord(keys[place], button, place * 12, kViewerButtonY);
    WriteCfg("CgViewSceneInner.ini", text);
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
