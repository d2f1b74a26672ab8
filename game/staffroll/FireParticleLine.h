// Lines of small flames under the staff roll's logo and credit rows. An emitter is one flame
// source with its own fixed pool of particles, texture and random generator; a line spreads
// emitters evenly along a segment and switches them on and off one after another in the order
// of its mode: 1 all at once, 2 first to last, 3 last to first, 4 middle outward, 5 ends inward;
// 6 to 10 put them out in the same orders.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/math/Random.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <cstdint>
#include <memory>
#include <vector>

struct FireParticle {
  float x, y;  // drawn position in back-buffer pixels: base + offset
  float alpha;
  float alphaFraction;  // alpha / 255, 0 below 0.01; also the size factor
  float speedX, speedY;
  float speedAlpha;
  BYTE active;
  float baseX, baseY;
  float offsetX, offsetY;
};

struct FireParticleParams {
  const char* textureFile;
  float x, y;
  int32_t particleCount;  // the pool size
  float spawnRadius;      // spawn shape 1, which this game does not use
  float spawnRangeX, spawnRangeY;
  float alphaSpeedJitter, xSpeedJitter, ySpeedJitter;
  float alphaSpeed, xSpeed, ySpeed;
  float drawScale;
  int32_t spawnInterval;     // frames
  int32_t particlesPerSpawn;
  int32_t spawnShape;        // 0: a rectangle around the emitter point
};

struct FireLineDesc {
  float x0, y0, x1, y1;
  int32_t emitterCount;
  int32_t ignitionFrames;
  int32_t framesPerEmitter;  // set by Create: ignition frames / emitter count
  float scale;
  const char* textureFile;
};

// The staff roll's two flame sets (spawn shape 0; texture, position and draw scale are the
// line's): under the logo and under the credit rows.
FireParticleParams LogoFlameParams();
FireParticleParams CreditFlameParams();

class CFireParticleEmitter {
 public:
  CFireParticleEmitter() = default;
  CFireParticleEmitter(const CFireParticleEmitter&) = delete;
  CFireParticleEmitter& operator=(const CFireParticleEmitter&) = delete;

  bool Create(const FireParticleParams& params);
  void Release();
  // Spawn, retire, then move every live particle.
  bool Update();
  void Draw();
  // The matrix acts in each flame's own texture space, between its size and its placement.
  void DrawTransform(const D3DMATRIX& matrix);

  void SetEmitting(bool emitting) { m_Emitting = emitting; }
  bool IsEmitting() const { return m_Emitting != 0; }
  bool HasLiveParticle() const;
  const std::vector<FireParticle>& GetParticles() const { return m_Pool; }
  SIZE GetTextureSize() { return m_Texture.GetSize(); }
  // Where flames start: the line's point less half the texture width, and its y.
  float GetX() const { return m_X; }
  float GetY() const { return m_Y; }

  // Uniform in [-|r|, |r|) in steps of 0.001; -|r| when |r| is below 0.0005.
  float _RandomSymmetric(float range);

 private:
  void _Spawn();
  void _Retire();
  void _Move();
  void _DrawParticles(const D3DMATRIX* matrix);

  VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti m_Texture;
  float m_X = 0, m_Y = 0;
  FireParticleParams m_Params{};
  std::vector<FireParticle> m_Pool;
  BYTE m_Emitting = 0;
  int32_t m_Tick = 0;
  int32_t m_Spawned = 0;
  VostGameSDK4th::Base::Math::CRandom m_Random;
};

class CFireParticleLine {
 public:
  CFireParticleLine() = default;
  ~CFireParticleLine() { Release(); }
  CFireParticleLine(const CFireParticleLine&) = delete;
  CFireParticleLine& operator=(const CFireParticleLine&) = delete;

  // False without a parameter record (the staff roll always gives its own).
  bool Create(const FireLineDesc& desc, const FireParticleParams* params);
  void Release();
  // Modes 1-5; nothing while active; false without emitters.
  bool Start(int mode);
  // Modes 6-10; only while active.
  bool Stop(int mode);
  void Update();
  void Draw();
  void DrawTransform(const D3DMATRIX& matrix);
  bool IsAllEmitting() const;
  bool IsActive() const { return m_Active != 0; }
  int GetEmitterCount() const { return int(m_Emitters.size()); }
  CFireParticleEmitter& GetEmitter(int index) { return *m_Emitters[index]; }

 private:
  void _UpdateIgnition();
  void _UpdateExtinction();
  // One step of the order (1 all, 2 first to last, 3 last to first, 4 middle outward, 5 ends
  // inward) at frame t, switching emitters on or off.
  void _Sequence(int order, int t, bool emitting);
  bool _HasLiveParticle() const;

  std::vector<std::unique_ptr<CFireParticleEmitter>> m_Emitters;
  BYTE m_Active = 0;
  FireLineDesc m_Desc{};
  FireParticleParams m_Params{};
  int32_t m_Mode = 0;
  int32_t m_ExtinctionStart = 0;
  int32_t m_Tick = 0;
  int32_t m_K = 0;
  int32_t m_Index = 0;
};
