// The burning aura of a character: columns of flame from an "#aura_pos" file, each a texture in
// which a small fire simulation rises from a seeded bottom row, and the pulsing outline picture
// drawn over the character.
#pragma once

#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <memory>
#include <string>
#include <vector>

namespace VostGameSDK4th::GameLibrary {

struct AURA_STRIP {
  int index = 0;       // its texture among the strip textures
  RECT place{};        // (left, 0, right, height) relative to the offset
  RECT source{};       // (0, 0, width, height)
  int phase = 0;       // 0..1023, used modulo 512
  int phaseStep = 1;
  int amplitude = 1;   // width factor of the dark band, over 128
};

// One flame step in a locked strip texture of A8R8G8B8 or A4R4G4B4 (other formats, kinds
// outside 0..2 and textures that cannot be locked stay as they are): a new bottom row of sparks
// around a dark band, then every row one up from the average of its neighbours.
void AuraFlameStep(Base::Graphics::Graphics3D::CD3DTexture* texture, int phase, int amplitude, int kind);

class CAura {
 public:
  static constexpr int kLoadAmplitude = 40;
  static constexpr int kMaxAmplitude = 128;

  CAura() = default;
  virtual ~CAura() { Clear(); }
  CAura(const CAura&) = delete;
  CAura& operator=(const CAura&) = delete;

  // The strips of the file with their warm-up; false for a missing, unreadable or wrongly headed
  // file.
  bool Load(const std::string& fileName, int flameKind);
  void Clear();
  // The strips built again from the kept file, after a device reset.
  void Reload();
  // The first draw of a frame advances every strip and (every second frame, by the flame toggle
  // that all auras share) steps its flame; every draw shows the strips.
  void Draw();
  // The layer's Update: the strips stand at (x, y), at the scale of the layer's picture on the
  // screen, and the next draw is a frame's first.
  void BeginFrame(int x, int y, float scale = 1.0f);

  const std::vector<AURA_STRIP>& GetStrips() const { return m_Strips; }
  Base::Graphics::Graphics3D::CD3DTexture* GetStripTexture(int index) { return m_Textures[index].get(); }
  static bool GetFlameToggle() { return s_FlameToggle; }

 private:
  void _AddStrip(int height, int left, int right);

  std::vector<std::unique_ptr<Base::Graphics::Graphics3D::CD3DTexture>> m_Textures;
  std::vector<AURA_STRIP> m_Strips;
  bool m_Stepped = false;
  int m_OffsetX = 0, m_OffsetY = 0;
  float m_Scale = 1.0f;
  std::string m_FileName;
  int m_Kind = 0;

  static bool s_FlameToggle;
};

class CAuraOutline {
 public:
  CAuraOutline() = default;
  virtual ~CAuraOutline() { m_Picture.Release(); }
  CAuraOutline(const CAuraOutline&) = delete;
  CAuraOutline& operator=(const CAuraOutline&) = delete;

  // The pulse back at its start and the picture loaded.
  bool Load(const std::string& fileName);
  void Release() { m_Picture.Release(); }
  bool IsCreated() { return m_Picture.IsCreated(); }
  // Where the layer's picture stands and at what scale it is drawn on the screen.
  void SetPosition(int x, int y, float scale = 1.0f) {
    m_PosX = x;
    m_PosY = y;
    m_Scale = scale;
  }
  // The brightness swings between 128 and 255 over 128 frames.
  void Update();
  // Additive, every channel of the colour at the brightness.
  void Draw();
  int GetBrightness() const { return m_Brightness; }

 private:
  Base::Graphics::Graphics3D::CTextureMulti m_Picture;
  int m_PosX = 0, m_PosY = 0;
  float m_Scale = 1.0f;
  int m_Phase = 0;
  int m_Brightness = 0;
};

}  // namespace VostGameSDK4th::GameLibrary
