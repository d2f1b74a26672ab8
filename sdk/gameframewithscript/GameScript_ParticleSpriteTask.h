// A particle emitter of the scripts: particles drawn from up to five images enter the screen from
// the edge the direction points away from, drift across it with a little random spread, leave it
// on the far side, and are drawn additively.
#pragma once

#include "sdk/gameframewithscript/GameScript_SpriteTask.h"

#include <string>
#include <vector>

namespace VostGameSDK4th::GameFrameWithScript {

struct SCRIPT_PARTICLE {
  bool out;  // left the area
  int image;
  float x, y;  // top left corner
  float vx, vy;  // pixels per frame
  float scale;
};

class CGameScript_ParticleSpriteTask : public CGameScript_TaskBase {
 public:
  static constexpr int kImageCount = 5;

  // The area is the screen the particles cross.
  CGameScript_ParticleSpriteTask(CTexturePool* pool, int areaWidth, int areaHeight)
      : m_Pool(pool), m_AreaWidth(areaWidth), m_AreaHeight(areaHeight) {}
  ~CGameScript_ParticleSpriteTask() override { Release(); }
  CGameScript_ParticleSpriteTask(const CGameScript_ParticleSpriteTask&) = delete;
  CGameScript_ParticleSpriteTask& operator=(const CGameScript_ParticleSpriteTask&) = delete;

  void Update() override { Step(); }
  void Draw() override { DrawParticles(); }

  // Direction in degrees (0 right, 90 up), speed in pixels per frame, rate in particles per
  // thousand frames. Runs a thousand steps, so the screen is filled before the first draw. A
  // file that does not load leaves its image out; always true.
  bool Load(const std::string (&files)[kImageCount], int direction, int speed, int rate);
  void Release();
  // The image of that slot loaded.
  bool HasImage(int image) const { return m_Images[image] != nullptr; }
  void Step();
  void DrawParticles();
  const std::vector<SCRIPT_PARTICLE>& GetParticles() const { return m_Particles; }

  int m_Bright = 0;

 private:
  bool _HasImage() const;
  void _Emit();
  SIZE _ImageSize(int image) { return m_Images[image]->GetSize(); }

  CTexturePool* m_Pool;
  int m_AreaWidth, m_AreaHeight;
  bool m_Active = false;
  ITexture* m_Images[kImageCount] = {};
  int m_Direction = 0;
  int m_Speed = 0;
  int m_Rate = 0;
  std::vector<SCRIPT_PARTICLE> m_Particles;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
