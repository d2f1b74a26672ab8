// Particle systems of the particle layer: additive pictures in the 1280 x 720 design space that
// burst out of or into a point, stream out of or into it, or drift across the screen. Angles are
// 512ths of a turn through the sine table; every update is one frame.
#pragma once

#include "sdk/gamebase/task/Task.h"
#include "sdk/gamelibrary/save/TalkCgImageManagerData.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <list>

namespace VostGameSDK4th::GameLibrary {

struct PARTICLE {
  bool alive = true;
  int image = 0;
  float x = 0.0f, y = 0.0f;
  float alpha = 0.0f;
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float vx = 0.0f, vy = 0.0f;
  float alphaStep = 0.0f;
  float swayAmplitude = 0.0f, swayPhase = 0.0f, swayPhaseStep = 0.0f;
};

class CParticleBase : public GameBase::ITask {
 public:
  static constexpr int kImages = 5;
  // Amounts above this are cut to it: save records can carry any amount, and the counts grow
  // with it. Scripts use up to 1000, so this leaves them ten times the room.
  static constexpr int kAmountBound = 10000;

  CParticleBase() = default;
  ~CParticleBase() override { Release(); }
  CParticleBase(const CParticleBase&) = delete;
  CParticleBase& operator=(const CParticleBase&) = delete;

  void Initialize() override {}
  // One Step while running.
  void Update() override;
  // Every particle on screen, added, while running.
  void Draw() override;
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

  // Copies the set-up (its amount bounded) and loads its named pictures; false when a named one
  // fails.
  virtual bool Load(const ParticleInitializeInfo& info);
  virtual void Release();
  virtual bool IsLoaded();
  virtual void SetAlpha(int alpha);
  virtual int GetAlpha() { return m_Alpha; }
  // Empties the particles, runs, and primes the kind.
  virtual void Start();
  virtual void Stop() { m_Running = false; }
  virtual bool IsRunning() { return m_Running; }
  virtual void Prime() = 0;
  virtual void Step() = 0;

  const std::list<PARTICLE>& GetParticles() const { return m_Particles; }

 protected:
  // When the particles of a kind go.
  enum class Removal { kFadedOut, kFadedIn, kOutside };

  // Draws numbers until one names a loaded picture.
  template <class Random>
  int _ChooseImage(Random& random);
  // Whether angle u lies in the window of the set-up's direction and width.
  bool _InWindow(int u) const;
  // Moves every particle one frame and drops those the rule removes.
  void _Move(Removal removal);
  // The transform of a particle drawn at (0, 0), or false when it lies off the screen.
  bool _Transform(const PARTICLE& particle, D3DMATRIX* out);

  ParticleInitializeInfo m_Info;
  Base::Graphics::Graphics3D::CTextureMulti m_Image[kImages];
  std::list<PARTICLE> m_Particles;
  int m_Alpha = 255;
  bool m_Running = false;
};

// Kinds 0 (outward) and 1 (inward): one burst of evenly spread particles at the start.
class CParticleBurst : public CParticleBase {
 public:
  void Prime() override;
  void Step() override;

 protected:
  explicit CParticleBurst(int kind) : m_Kind(kind) {}

 private:
  int m_Kind;
};

// Kinds 2 (outward) and 3 (inward): a stream of particles at random angles every frame.
class CParticleStream : public CParticleBase {
 public:
  void Prime() override {}
  void Step() override;

 protected:
  explicit CParticleStream(int kind) : m_Kind(kind) {}

 private:
  int m_Kind;
};

// Kinds 4 and 5: particles entering from an ellipse around the screen and drifting in one
// direction; kind 5 fills the screen first.
class CParticleDrift : public CParticleBase {
 public:
  void Prime() override;
  void Step() override;

 protected:
  explicit CParticleDrift(int kind) : m_Kind(kind) {}

 private:
  int m_Kind;
};

class CParticle1 : public CParticleBurst {
 public:
  CParticle1() : CParticleBurst(0) {}
};
class CParticle2 : public CParticleBurst {
 public:
  CParticle2() : CParticleBurst(1) {}
};
class CParticle3 : public CParticleStream {
 public:
  CParticle3() : CParticleStream(2) {}
};
class CParticle4 : public CParticleStream {
 public:
  CParticle4() : CParticleStream(3) {}
};
class CParticle5 : public CParticleDrift {
 public:
  CParticle5() : CParticleDrift(4) {}
};
class CParticle6 : public CParticleDrift {
 public:
  CParticle6() : CParticleDrift(5) {}
};

}  // namespace VostGameSDK4th::GameLibrary
