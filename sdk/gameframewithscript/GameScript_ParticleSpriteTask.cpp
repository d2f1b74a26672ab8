#include "sdk/gameframewithscript/GameScript_ParticleSpriteTask.h"

#include "sdk/base/math/Random.h"
#include "sdk/graphics3d/D3DMatrix.h"

#include <algorithm>
#include <cmath>

namespace VostGameSDK4th::GameFrameWithScript {

namespace {

constexpr int kWarmUpSteps = 1000;
constexpr DWORD kEmitChance = 1000;  // one attempt in this many emits
constexpr size_t kParticlesPerRate = 20;
constexpr float kPi = 3.1415927f;
// Each image drifts at its own speed.
constexpr float kImageSpeedFactor[CGameScript_ParticleSpriteTask::kImageCount] = {1.2f, 1.1f, 1.0f, 0.9f, 0.8f};

// One generator for every emitter of the process, seeded from the clock at its first use.
Base::Math::CRandom& ParticleRandom() {
  static Base::Math::CRandom random;
  return random;
}

// The unsigned remainder; 0 for n = 0.
DWORD RandomMod(DWORD n) {
  const DWORD value = ParticleRandom().GetRandom();
  return n == 0 ? 0 : value % n;
}

// Signed from an unsigned remainder below 2^31.
int RandomSpan(int n) { return int(RandomMod(DWORD(n))); }

}  // namespace

bool CGameScript_ParticleSpriteTask::Load(const std::string (&files)[kImageCount], int direction, int speed,
                                          int rate) {
  Release();
  m_Direction = direction;
  m_Speed = speed;
  m_Rate = rate;
  m_Active = true;
  // An empty name leaves that image out.
  for (int i = 0; i < kImageCount; ++i) m_Images[i] = files[i].empty() ? nullptr : m_Pool->GetTexture(files[i], true);
  for (int i = 0; i < kWarmUpSteps; ++i) Step();
  m_Bright = 255;
  return true;
}

void CGameScript_ParticleSpriteTask::Release() {
  m_Direction = m_Speed = m_Rate = 0;
  m_Active = false;
  m_Particles.clear();
  for (ITexture*& image : m_Images) {
    if (image) m_Pool->ReleaseTexture(image);
    image = nullptr;
  }
}

bool CGameScript_ParticleSpriteTask::_HasImage() const {
  return std::any_of(std::begin(m_Images), std::end(m_Images), [](ITexture* image) { return image != nullptr; });
}

void CGameScript_ParticleSpriteTask::Step() {
  if (!m_Active) return;
  // Without any image no particle can be placed or drawn.
  if (_HasImage())
    for (int attempt = 0; attempt < m_Rate; ++attempt) _Emit();

  const float areaWidth = float(m_AreaWidth), areaHeight = float(m_AreaHeight);
  for (SCRIPT_PARTICLE& particle : m_Particles) {
    if (particle.out) continue;
    particle.x += particle.vx;
    particle.y += particle.vy;
    const SIZE size = _ImageSize(particle.image);
    const bool outX = particle.vx < 0 ? particle.x < -float(size.cx) : particle.x > areaWidth;
    const bool outY = particle.vy < 0 ? particle.y < -float(size.cy) : particle.y > areaHeight;
    particle.out = outX || outY;
  }
  std::erase_if(m_Particles, [](const SCRIPT_PARTICLE& particle) { return particle.out; });
}

void CGameScript_ParticleSpriteTask::_Emit() {
  if (RandomMod(kEmitChance) != 0 || m_Particles.size() >= size_t(m_Rate) * kParticlesPerRate) return;
  int image = RandomSpan(kImageCount);
  for (int tries = 0; tries < kImageCount && !m_Images[image]; ++tries) image = (image + 1) % kImageCount;

  const SIZE size = _ImageSize(image);
  const int w = m_AreaWidth, h = m_AreaHeight, d = m_Direction;
  SCRIPT_PARTICLE particle{false, image, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  if ((d >= 0 && d <= 45) || (d >= 315 && d <= 360)) {  // moving right: enters on the left
    particle.x = float(-size.cx);
    particle.y = float(RandomSpan(2 * h) - h / 2);
  } else if (d > 45 && d <= 135) {  // moving up: enters at the bottom
    particle.x = float(RandomSpan(2 * w) - w / 2);
    particle.y = float(h);
  } else if (d > 135 && d <= 225) {  // moving left: enters on the right
    particle.x = float(w);
    particle.y = float(RandomSpan(2 * h) - h / 2);
  } else {  // moving down: enters at the top
    particle.x = float(RandomSpan(2 * w) - w / 2);
    particle.y = float(-size.cy);
  }
  const float speed = float(m_Speed) + (float(RandomMod(DWORD(m_Speed))) - float(m_Speed / 3)) / 10.0f;
  const float degrees = float(d) + float(RandomSpan(100) - 33) / 60.0f;
  const float angle = degrees * kPi / 180.0f;
  particle.vx = std::cos(angle) * speed * kImageSpeedFactor[image];
  particle.vy = -std::sin(angle) * speed * kImageSpeedFactor[image];
  m_Particles.push_back(particle);
}

void CGameScript_ParticleSpriteTask::DrawParticles() {
  if (!m_Active) return;
  const DWORD color = DWORD(m_Bright) << 24 | 0xFFFFFF;
  for (const SCRIPT_PARTICLE& particle : m_Particles) {
    if (particle.out) continue;
    D3DMATRIX scale;
    Base::Graphics::Graphics3D::MatrixScaling(&scale, particle.scale, particle.scale, 0.0f);
    m_Images[particle.image]->DrawAddTransform(&scale, particle.x, particle.y, color);
  }
}

}  // namespace VostGameSDK4th::GameFrameWithScript
