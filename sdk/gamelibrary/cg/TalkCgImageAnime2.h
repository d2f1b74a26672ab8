// The animation-text layer: sprite sheets divided into cells and a list of frames, each naming
// a cell, an offset, an opacity and a duration, read from an "#anime_text" file. A one-shot
// animation lets its pictures go after its last frame.
#pragma once

#include "sdk/gamelibrary/cg/TalkCgImage.h"

#include <memory>
#include <string>
#include <vector>

namespace VostGameSDK4th::GameLibrary {

struct ANIME2_IMAGE {
  std::unique_ptr<Base::Graphics::Graphics3D::CTextureMulti> texture;
  int columns = 0;
  int rows = 0;
};

struct ANIME2_FRAME {
  int image = 0;
  int column = 0;
  int row = 0;
  int x = 0, y = 0;  // the cell's offset from the layer position
  int alpha = 0;
  int duration = 0;  // time units
};

// The placement, bright, blur and draw mode of a still layer, with no picture of its own, no
// motions, no wave and no depth: it is visible once loaded.
class CTalkCgImageAnime2 : public CTalkCgImage {
 public:
  static constexpr int kType = 2;
  // Cards with at most this much texture memory refuse texts with 3 MiB of pictures or more.
  static constexpr DWORD kLowTextureMemory = 0x2800000;
  static constexpr uint64_t kLowMemoryImageBytes = 0x300000;

  ~CTalkCgImageAnime2() override;

  void Update() override;
  void Draw() override;
  void Restore() override {}
  int GetType() override { return kType; }
  void SetPositionZ(int) override {}
  int GetPositionZ() override { return 0; }
  void GetImageSize(int* width, int* height) override;
  void SetWave(bool) override {}
  void SetWaveSpeed(int) override {}
  void SetWavePitch(int) override {}
  void SetWaveAmplitude(int) override {}
  bool IsWave() override { return false; }
  int GetWaveSpeed() override { return 0; }
  int GetWavePitch() override { return 0; }
  int GetWaveAmplitude() override { return 0; }
  void SetInMotion(int, int) override {}
  void SetOutMotion(int, int) override {}
  void BeginInMotion() override {}
  void EndInMotion() override {}
  void BeginOutMotion() override {}
  void EndOutMotion() override {}
  bool DrawSmall() override {
    Draw();
    return true;
  }

  virtual bool Load(const std::string& file, int speed, bool loop);
  void Release() override;
  bool IsCreated() override { return !m_Frames.empty(); }
  // Time units an update: speed / 1000.
  virtual void SetSpeed(int speed) { m_TimeStep = float(speed) / 1000.0f; }
  virtual bool IsLoop() { return m_Loop; }

  int GetCurrentFrame() const { return m_CurrentFrame; }
  bool IsAnimating() const { return m_Playing; }

 private:
  // The pixel bytes of the text's sheets: width x height x 4 summed.
  static uint64_t _ImageBytes(const std::string& file);

  std::vector<ANIME2_IMAGE> m_Images;
  std::vector<ANIME2_FRAME> m_Frames;
  float m_TimeStep = 0.0f;
  bool m_Playing = false;
  bool m_Loop = false;
  float m_Time = 0.0f;
  int m_CurrentFrame = 0;
};

}  // namespace VostGameSDK4th::GameLibrary
