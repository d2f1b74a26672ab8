// Particle layers cut from small pictures: blowing sand, slanted rain and rain bursting from one
// point. Each frame adds particles until a target count, moves every particle along its angle in
// 1/16-pixel fixed point, retires those that left the field and draws each with its own
// transform. The kinds differ in where particles start, how they die and how they are drawn.
#pragma once

#include "sdk/base/math/Random.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/TextureSingle.h"

#include <list>

namespace VostGameSDK4th::GameLibrary {

struct EFFECT_PARTICLE {
  bool alive = true;
  int picture = 0;  // 0..2
  int x = 0, y = 0;  // 1/16 pixel
  int angle = 0;     // 512 steps a turn; 0 moves right, 128 up
  int speed = 0;     // 1/16 pixel a frame
  int drawX = 9999, drawY = 9999;
  float scale = 0.0f;                      // sand
  int tailAlpha = -128, headAlpha = 0;     // bursting rain
};

class CTalkCgImageEffectParticles : public ITalkCgImageTaskBase {
 public:
  static constexpr int kPictureCount = 3;
  static constexpr int kWarmUpFrames = 1000;
  // The largest maximum count a layer takes. Save records and script commands can carry any
  // count, and particles that never reach the sides where they die (a record's negative speed,
  // a centre far outside) fill the list up to it during the warm-up updates; scripts use up to
  // 1000, so this leaves them ten times the room.
  static constexpr int kMaxCountBound = 10000;

  void Update() override;
  void Draw() override;

  void SetPosition(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void SetOffset(int x, int y) override;
  void GetOffset(int* x, int* y) override;
  void SetBright(int bright) override { m_Bright = bright; }
  int GetBright() override { return m_Bright; }

  const std::list<EFFECT_PARTICLE>& GetParticles() const { return m_Particles; }
  // The picture particles of index i show (the strip for the rain kinds).
  virtual Base::Graphics::Graphics3D::ITexture* GetPicture(int i) = 0;
  int GetSpeed() const { return m_Speed; }
  int GetMaxCount() const { return m_MaxCount; }

  // The distance a frame of a new particle showing `picture`, for the layer's speed S (the
  // random value `random` picks within the spread).
  static int ParticleSpeed(int speed, int picture, DWORD random);
  // One movement step: position, drawn pixel and, for a speed of 0, death (the field is the
  // kind's).
  static void Move(EFFECT_PARTICLE& particle);
  // The picture's pixels that are not fully transparent, widened by one pixel on every side (as
  // far as linear filtering reaches) within the picture; empty when all are transparent.
  static RECT VisibleBounds(Base::Graphics::Graphics3D::ITexture* picture);
  // Whether a particle at (drawX, drawY) has left a field of `right` x `bottom` pixels widened by
  // the margins, on the sides its angle travels towards.
  static bool HasLeftField(const EFFECT_PARTICLE& particle, int left, int top, int right, int bottom);

 protected:
  // Pictures built, active, the screen filled by the warm-up updates.
  void _Start(int speed, int maxCount);
  // The pictures built again and their visible bounds measured.
  void _Build();
  // The picture's visible part drawn with the matrix: the pixels a draw of the whole picture
  // gives, without rasterizing its transparent margin (grains are drawn up to 20 times their size).
  void _DrawVisible(int picture, const D3DMATRIX& matrix, D3DCOLOR color);
  const RECT& _VisibleBounds(int picture) const { return m_Bounds[picture]; }
  virtual void _BuildPictures() = 0;
  // The angle and the start position in pixels of a new particle.
  virtual void _Place(EFFECT_PARTICLE& particle) = 0;
  // What a kind changes beside the movement in each step.
  virtual void _Advance(EFFECT_PARTICLE&) {}
  virtual bool _HasLeft(const EFFECT_PARTICLE& particle) const = 0;
  virtual void _Draw(const EFFECT_PARTICLE& particle) = 0;
  // A random value below n taken as unsigned (0 without drawing for n = 0).
  int _Below(int n) { return int(m_Random.GetRandomRange(DWORD(n))); }

  bool m_IsActive = false;
  Base::Math::CRandom m_Random;

 private:
  void _Spawn();

  std::list<EFFECT_PARTICLE> m_Particles;
  RECT m_Bounds[kPictureCount] = {};
  int m_Speed = 0;
  int m_MaxCount = 0;
  int m_PosX = 0, m_PosY = 0;
  int m_OffsetX = 0, m_OffsetY = 0;
  int m_Bright = 0;
};

// Sand grains of three pictures over an 800 x 600 field, the whole field turned about the screen
// origin.
class CTalkCgImageSand : public CTalkCgImageEffectParticles {
 public:
  static constexpr int kType = 11;

  ~CTalkCgImageSand() override;
  int GetType() override { return kType; }
  void Suspend() override;
  void Resume() override;

  bool Create(int speed, int rotation, int maxCount);

  // The margin beyond the field of a grain of this scale.
  static int Margin(float scale) { return int(scale * 128.0f); }
  Base::Graphics::Graphics3D::ITexture* GetPicture(int i) override { return &m_Pictures[i]; }

 private:
  void _BuildPictures() override;
  void _Place(EFFECT_PARTICLE& particle) override;
  bool _HasLeft(const EFFECT_PARTICLE& particle) const override;
  void _Draw(const EFFECT_PARTICLE& particle) override;

  Base::Graphics::Graphics3D::CTextureMulti m_Pictures[kPictureCount];
  int m_Rotation = 0;
};

// The strips of the rain kinds: "sys\rain.bmp" loaded into system memory and copied into a
// 20-pixel-high managed strip, three times.
template <class Picture>
class CRainStrips {
 public:
  ~CRainStrips() { Release(); }
  void Build();
  void Release();
  Picture& Strip(int i) { return m_Strips[i]; }

 private:
  Picture m_Sources[CTalkCgImageEffectParticles::kPictureCount];
  Picture m_Strips[CTalkCgImageEffectParticles::kPictureCount];
};

// The field of the rain kinds, which spreads well beyond the screen.
bool RainHasLeft(const EFFECT_PARTICLE& particle);

// Slanted streaks whose field is turned about (400, 300).
class CTalkCgImageRain : public CTalkCgImageEffectParticles {
 public:
  static constexpr int kType = 7;
  static constexpr D3DCOLOR kColor = 0x80C8C8C8;

  ~CTalkCgImageRain() override { m_IsActive = false; }
  int GetType() override { return kType; }
  void Restore() override;

  bool Create(int speed, int rotation, int maxCount);
  Base::Graphics::Graphics3D::ITexture* GetPicture(int i) override { return &m_Strips.Strip(i); }

 private:
  void _BuildPictures() override { m_Strips.Build(); }
  void _Place(EFFECT_PARTICLE& particle) override;
  bool _HasLeft(const EFFECT_PARTICLE& particle) const override { return RainHasLeft(particle); }
  void _Draw(const EFFECT_PARTICLE& particle) override;

  CRainStrips<Base::Graphics::Graphics3D::CTextureMulti> m_Strips;
  int m_Rotation = 0;
};

// Streaks bursting in every direction from one point, each a quad of its own whose head fades
// in first and whose tail follows.
class CTalkCgImageRainEx : public CTalkCgImageEffectParticles {
 public:
  static constexpr int kType = 8;
  static constexpr int kAlphaCap = 255;
  static constexpr int kShownAlphaCap = 200;

  ~CTalkCgImageRainEx() override { m_IsActive = false; }
  int GetType() override { return kType; }
  void Restore() override;

  // The centre is in design pixels; it is scaled to the screen for every new particle.
  bool Create(int speed, int maxCount, int centerX, int centerY);
  Base::Graphics::Graphics3D::ITexture* GetPicture(int i) override { return &m_Strips.Strip(i); }

 private:
  void _BuildPictures() override { m_Strips.Build(); }
  void _Place(EFFECT_PARTICLE& particle) override;
  void _Advance(EFFECT_PARTICLE& particle) override;
  bool _HasLeft(const EFFECT_PARTICLE& particle) const override { return RainHasLeft(particle); }
  void _Draw(const EFFECT_PARTICLE& particle) override;

  CRainStrips<Base::Graphics::Graphics3D::CTextureSingle> m_Strips;
  int m_CenterX = 0, m_CenterY = 0;
};

}  // namespace VostGameSDK4th::GameLibrary
