// Sprite-info animation texts (save records carry them): parsed by both parsers, started once
// or looping, stepped and ended. Ending a one-shot must leave what stepping to the end leaves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/gamelibrary/save/ConfigData.h"

namespace {

using namespace VostGameSDK4th::GameLibrary;

// Stores every attribute as it is set, a 333 x 177 image.
class FuzzLayer : public ITalkCgImageTaskBase {
 public:
  explicit FuzzLayer(CConfigData* config) { m_Config = config; }
  void Update() override { _UpdateSpriteInfoAnime(); }
  void Draw() override {}
  int GetType() override { return 0; }
  void SetPosition(int x, int y) override { v[0] = x, v[1] = y; }
  void GetPosition(int* x, int* y) override { *x = v[0], *y = v[1]; }
  void SetPositionZ(int z) override { v[2] = z; }
  int GetPositionZ() override { return v[2]; }
  void SetScale(float x, float y, int cx, int cy) override { sx = x, sy = y, v[3] = cx, v[4] = cy; }
  void GetScale(float* x, float* y, int* c) override { *x = sx, *y = sy, c[0] = v[3], c[1] = v[4]; }
  void SetRotate(int a, int cx, int cy) override { v[5] = a, v[6] = cx, v[7] = cy; }
  void GetRotate(int* a, int* c) override { *a = v[5], c[0] = v[6], c[1] = v[7]; }
  void SetBright(int b) override { v[8] = b; }
  int GetBright() override { return v[8]; }
  void SetBlur(int b) override { v[9] = b; }
  int GetBlur() override { return v[9]; }
  void GetImageSize(int* w, int* h) override { *w = 333, *h = 177; }
  // NaN never equals itself, so two NaN scales are matched explicitly; otherwise layers that
  // reached the same NaN would count as different.
  bool Same(const FuzzLayer& o) const {
    for (int i = 0; i < 10; ++i)
      if (v[i] != o.v[i]) return false;
    return (sx == o.sx || (sx != sx && o.sx != o.sx)) && (sy == o.sy || (sy != sy && o.sy != o.sy));
  }
  // Slots: 0-1 position, 2 depth, 3-4 scale centre, 5 angle, 6-7 rotation centre, 8 brightness, 9
  // blur.
  int v[10] = {0, 0, 0, 0, 0, 0, 0, 0, 255, 0};
  float sx = 1.0f, sy = 1.0f;
};

CConfigData* Config() {
  // Built on first use, shared by later inputs and never destroyed, so the fields a run depends on
  // are set again for each input.
  static CConfigData& config = *new CConfigData;
  return &config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0], steps = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  CConfigData* config = Config();
  // The mode byte packs the setup: 27 (16 + 8 + 3) gives size class 3, width 1280, 3D and looping.
  config->ConfigData[CONFIG_SIZE_CLASS] = mode % 4;
  config->m_ScreenWidth = (mode & 4) ? 800 : 1280;
  const bool in3D = mode & 8, loop = mode & 16;
  FuzzLayer stepped(config), ended(config);
  // Both layers get the same text and the same number of steps, so they can differ only in how
  // they are finished below.
  for (FuzzLayer* layer : {&stepped, &ended}) {
    if (in3D)
      layer->SetSpriteInfoAnime3DText(text);
    else
      layer->SetSpriteInfoAnimeText(text);
    layer->StartSpriteInfoAnime(loop);
    for (int i = 0; i < steps; ++i) layer->Update();
  }
  // A looping animation has no last step to compare with, so ending it is all that is exercised.
  if (loop) {
    ended.EndSpriteInfoAnime();
    return 0;
  }
  // Stepping to the end only where it is short.
  for (int i = 0; i < 4096 && stepped.IsSpriteInfoAnime(); ++i) stepped.Update();
  ended.EndSpriteInfoAnime();
  // If the stepped layer is still running after the extra 4096 updates, it has no final state yet
  // and the comparison is skipped.
  if (!stepped.IsSpriteInfoAnime() && !stepped.Same(ended)) std::abort();
  return 0;
}
