/*
 * Runs rows of flame particles for the staff roll. A line places its emitters along a segment when
 * it is created; Start or Stop picks a mode, and Update then switches emitters on or off through
 * _Sequence before each of them spawns, retires and moves its particles. Timing is counted in
 * calls to Update, so it has to run once a frame while the line is active. Switching an emitter
 * off only ends its spawning: living particles burn down, and the line turns inactive when none is
 * left.
 */
#include "game/staffroll/FireParticleLine.h"

#include "sdk/base/math/Matrix2D.h"

#include <cmath>

namespace {

using VostGameSDK4th::Base::Math::MatrixProduct;
using VostGameSDK4th::Base::Math::ScalingAbout;
using VostGameSDK4th::Base::Math::Translation;

constexpr float kFullAlpha = 255.0f;
constexpr float kInvisibleFraction = 0.01f;
constexpr int kFirstExtinctionMode = 6;
constexpr int kAllMode = 1, kMiddleOutMode = 4, kEndsInMode = 5;

// A particle slot as it is before its first spawn and after it has died.
FireParticle IdleParticle() {
  FireParticle particle{};
  particle.alpha = kFullAlpha;
  particle.alphaFraction = 1.0f;
  return particle;
}

// The drawn colour: the live alpha in the top byte (a dying flame is no brighter than 0).
D3DCOLOR FlameColor(float alpha) {
  const int a = alpha <= 0.0f ? 0 : alpha >= kFullAlpha ? 255 : int(alpha);
  return D3DCOLOR(a) << 24 | 0xFFFFFF;
}

// A flame set of the staff roll, from its table: pool, spawn ranges, then each speed with its
// jitter, then the spawn timing.
FireParticleParams FlameSet(const char* texture, int particles, float rangeX, float rangeY, float alphaSpeed,
                            float alphaJitter, float xSpeed, float xJitter, float ySpeed, float yJitter,
                            int interval, int perSpawn) {
  // Fields not set below stay zero, among them the position and spawnShape; shape 0 makes the line
  // scale the two spawn ranges.
  FireParticleParams params{};
  params.textureFile = texture;
  params.particleCount = particles;
  params.spawnRangeX = rangeX;
  params.spawnRangeY = rangeY;
  params.alphaSpeed = alphaSpeed;
  params.alphaSpeedJitter = alphaJitter;
  params.xSpeed = xSpeed;
  params.xSpeedJitter = xJitter;
  params.ySpeed = ySpeed;
  params.ySpeedJitter = yJitter;
  params.drawScale = 1.0f;
  params.spawnInterval = interval;
  params.particlesPerSpawn = perSpawn;
  return params;
}

}  // namespace

// Alpha falls by 8 to 10 a frame, so a flame lasts 26 to 32 moves. With one spawn every 3 frames
// about ten are alive at once, well within the pool of 30.
FireParticleParams LogoFlameParams() {
  return FlameSet("effect\\_fireL.bmp", 30, 10, 16, -9, 1.0f, 0, 1.0f, -5, 1.0f, 3, 1);
}

FireParticleParams CreditFlameParams() {
  return FlameSet("effect\\_fireS.bmp", 30, 10, 8, -10, 0.1f, 0, 0.5f, -1.5f, 0.5f, 3, 1);
}

// --- CFireParticleEmitter ---

bool CFireParticleEmitter::Create(const FireParticleParams& params) {
  if (params.textureFile) m_Texture.CreateFromFile(params.textureFile, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  // Taking off half the width centres the flame on the point horizontally, while y stays the
  // texture's top edge. The texture has to be loaded first for its size.
  m_X = params.x - float(m_Texture.GetSize().cx / 2);
  m_Y = params.y;
  m_Params = params;
  // A negative count gives an empty pool instead of wrapping to a huge size_t.
  m_Pool.assign(params.particleCount > 0 ? size_t(params.particleCount) : 0, FireParticle{});
  m_Emitting = 0;
  m_Tick = 0;
  m_Spawned = 0;
  m_Random.Seed(timeGetTime());
  return true;
}

void CFireParticleEmitter::Release() {
  m_Texture.Release();
  m_Pool.clear();
  m_Pool.shrink_to_fit();
}

// Works in thousandths: a range of 1 gives n = 2000, u from 0 to 1999 and a result from -1 to
// 0.999. When n is 0 the modulo would divide by zero, so no number is drawn.
float CFireParticleEmitter::_RandomSymmetric(float range) {
  const float a = std::fabs(range);
  const float span = 2000.0f * a;  // kept in single precision before the truncation
  const DWORD n = DWORD(span);
  const DWORD u = n ? m_Random.GetRandom() % n : 0;
  return float(u) / 1000.0f - a;
}

// Because spawning comes first, a slot freed by _Retire is not refilled until a later update. A
// particle whose alpha reaches 0 in _Move stays active until the next update retires it.
bool CFireParticleEmitter::Update() {
  _Spawn();
  _Retire();
  _Move();
  return true;
}

void CFireParticleEmitter::_Spawn() {
  // The tick stands still while the emitter is off, so the first update after it is first switched
  // on finds tick 0 and spawns at once.
  if (!m_Emitting) return;
  const int interval = m_Params.spawnInterval > 0 ? m_Params.spawnInterval : 1;
  if (m_Tick % interval == 0) {
    // Fills free slots in pool order. With 5 per spawn and 3 free slots, m_Spawned stays at 3 and
    // the next spawn tick needs only 2 more.
    for (FireParticle& particle : m_Pool) {
      if (particle.active) continue;
      // The draws come in this order: position x, y, then the x, y and alpha speeds.
      particle.baseX = m_X + _RandomSymmetric(m_Params.spawnRangeX);
      particle.baseY = m_Y + _RandomSymmetric(m_Params.spawnRangeY);
      particle.speedX = m_Params.xSpeed + _RandomSymmetric(m_Params.xSpeedJitter);
      particle.speedY = m_Params.ySpeed + _RandomSymmetric(m_Params.ySpeedJitter);
      particle.speedAlpha = m_Params.alphaSpeed + _RandomSymmetric(m_Params.alphaSpeedJitter);
      particle.x = particle.baseX;
      particle.y = particle.baseY;
      particle.offsetX = particle.offsetY = 0;
      particle.alpha = kFullAlpha;
      particle.alphaFraction = 1.0f;
      particle.active = 1;
      // An unfinished burst carries on at the next spawn tick.
      if (++m_Spawned >= m_Params.particlesPerSpawn) {
        m_Spawned = 0;
        break;
      }
    }
  }
  ++m_Tick;
}

void CFireParticleEmitter::_Retire() {
  for (FireParticle& particle : m_Pool)
    if (particle.active && particle.alpha <= 0.0f) particle = IdleParticle();
}

void CFireParticleEmitter::_Move() {
  for (FireParticle& particle : m_Pool) {
    if (!particle.active) continue;
    particle.offsetX += particle.speedX;
    particle.offsetY += particle.speedY;
    particle.x = particle.baseX + particle.offsetX;
    particle.y = particle.baseY + particle.offsetY;
    particle.alpha += particle.speedAlpha;
    particle.alphaFraction = particle.alpha / kFullAlpha;
    // Alpha 2 gives 0.0078 and becomes 0. Negative alpha ends here too, so the size factor cannot
    // turn negative and mirror the flame.
    if (particle.alphaFraction < kInvisibleFraction) particle.alphaFraction = 0.0f;
  }
}

bool CFireParticleEmitter::HasLiveParticle() const {
  for (const FireParticle& particle : m_Pool)
    if (particle.active) return true;
  return false;
}

void CFireParticleEmitter::_DrawParticles(const D3DMATRIX* matrix) {
  const SIZE size = m_Texture.GetSize();
  const float centerX = float(size.cx) / 2, centerY = float(size.cy) / 2;
  for (const FireParticle& particle : m_Pool) {
    if (!particle.active) continue;
    const float k = particle.alphaFraction * m_Params.drawScale;
    // Products act from left to right: shrink about the texture centre, apply the caller's matrix,
    // then move into place. Moving first would let the scaling shift the flame's position.
    D3DMATRIX placed = ScalingAbout(k, k, centerX, centerY);
    if (matrix) placed = MatrixProduct(placed, *matrix);
    placed = MatrixProduct(placed, Translation(particle.x, particle.y));
    m_Texture.DrawAddTransform(&placed, 0, 0, FlameColor(particle.alpha));
  }
}

void CFireParticleEmitter::Draw() { _DrawParticles(nullptr); }

void CFireParticleEmitter::DrawTransform(const D3DMATRIX& matrix) { _DrawParticles(&matrix); }

// --- CFireParticleLine ---

bool CFireParticleLine::Create(const FireLineDesc& desc, const FireParticleParams* params) {
  if (!params) return false;
  // Has to come before the copies below, because Release also resets m_Desc and m_Params.
  Release();
  m_Desc = desc;
  const int n = desc.emitterCount > 0 ? desc.emitterCount : 0;
  // Integer division: 90 frames over 20 emitters give 4 each, 65 over 32 give 2. The remainder is
  // dropped, so lighting can finish before ignitionFrames is up.
  m_Desc.framesPerEmitter = n ? desc.ignitionFrames / n : 0;
  m_Params = *params;
  const float scale = desc.scale;
  m_Desc.x0 *= scale;
  m_Desc.y0 *= scale;
  m_Desc.x1 *= scale;
  m_Desc.y1 *= scale;
  if (m_Params.spawnShape == 0) {
    m_Params.spawnRangeX *= scale;
    m_Params.spawnRangeY *= scale;
  } else {
    m_Params.spawnRadius *= scale;
  }
  // A single emitter stands at the start of the segment.
  const float steps = n > 1 ? float(n - 1) : 1.0f;
  // The last emitter lands on the far end: from x 175 to 486 with 32 emitters the gap is 311 / 31,
  // about 10 pixels.
  for (int i = 0; i < n; ++i) {
    FireParticleParams own = m_Params;
    own.drawScale = scale;
    own.textureFile = desc.textureFile;
    own.x = m_Desc.x0 + (m_Desc.x1 - m_Desc.x0) / steps * float(i);
    own.y = m_Desc.y0 + (m_Desc.y1 - m_Desc.y0) / steps * float(i);
    // Emitters cannot be copied, so the vector holds pointers and can still grow.
    m_Emitters.push_back(std::make_unique<CFireParticleEmitter>());
    m_Emitters.back()->Create(own);
  }
  m_Tick = 0;
  m_ExtinctionStart = 0;
  m_Active = 0;
  return true;
}

void CFireParticleLine::Release() {
  for (auto& emitter : m_Emitters) emitter->Release();
  m_Emitters.clear();
  m_Desc = FireLineDesc{};
  m_Params = FireParticleParams{};
  m_Active = 0;
  m_Mode = 0;
}

bool CFireParticleLine::Start(int mode) {
  if (m_Emitters.empty()) return false;
  // A line that is going out still counts as active, so it cannot be relit until its last particle
  // is gone.
  if (m_Active) return true;
  m_Mode = mode;
  m_Active = 1;
  m_Tick = 0;
  m_K = 0;
  if (mode == kMiddleOutMode) m_Index = GetEmitterCount() / 2;
  if (mode == kEndsInMode) m_Index = 0;
  return true;
}

bool CFireParticleLine::Stop(int mode) {
  if (!m_Active) return false;
  m_Mode = mode;
  // Extinction time counts from here, so the next Update runs _Sequence at t = 0.
  m_ExtinctionStart = m_Tick;
  m_K = 0;
  // Modes 6 to 10 stand for orders 1 to 5, so this tests for 9 and the next line for 10.
  if (mode == kMiddleOutMode + kFirstExtinctionMode - 1) m_Index = GetEmitterCount() / 2;
  if (mode == kEndsInMode + kFirstExtinctionMode - 1) m_Index = 0;
  return true;
}

void CFireParticleLine::Update() {
  if (m_Emitters.empty() || !m_Active) return;
  // Switching comes before the emitters' own updates, so one that has just been lit can spawn in
  // the same frame.
  _UpdateIgnition();
  _UpdateExtinction();
  for (auto& emitter : m_Emitters) emitter->Update();
  ++m_Tick;
}

void CFireParticleLine::_UpdateIgnition() {
  if (m_Mode >= kAllMode && m_Mode < kFirstExtinctionMode) _Sequence(m_Mode, m_Tick, true);
}

void CFireParticleLine::_UpdateExtinction() {
  if (m_Mode < kFirstExtinctionMode) return;
  _Sequence(m_Mode - kFirstExtinctionMode + 1, m_Tick - m_ExtinctionStart, false);
  if (_HasLiveParticle()) return;
  m_Active = 0;
  m_Mode = 0;
}

void CFireParticleLine::_Sequence(int order, int t, bool emitting) {
  const int n = GetEmitterCount();
  // Fewer ignition frames than emitters light one every frame.
  const int f = m_Desc.framesPerEmitter > 0 ? m_Desc.framesPerEmitter : 1;
  if (order == kAllMode) {
    for (auto& emitter : m_Emitters) emitter->SetEmitting(emitting);
    return;
  }
  if (t % f != 0) return;
  switch (order) {
    case 2:
    case 3:
      // With 32 emitters and f = 2 the last one is switched at t = 62; after that the bound check
      // keeps the index in range.
      if (t / f < n) m_Emitters[order == 2 ? t / f : n - 1 - t / f]->SetEmitting(emitting);
      break;
    case kMiddleOutMode:
      if (m_K >= n) break;
      // The jump grows by one and changes side each time: with n = 5 the index starts at 2 and
      // visits 2, 1, 3, 0, 4.
      m_Index += m_K % 2 == 0 ? m_K : -m_K;
      m_Emitters[m_Index]->SetEmitting(emitting);
      ++m_K;
      break;
    case kEndsInMode:
      if (m_K >= n) break;
      m_Emitters[m_Index]->SetEmitting(emitting);
      ++m_K;
      // With n = 4 the index goes 0, then +3 to 3, -2 to 1 and +1 to 2, closing in from both ends.
      m_Index += m_K % 2 == 0 ? m_K - n : n - m_K;
      break;
  }
}

bool CFireParticleLine::_HasLiveParticle() const {
  for (const auto& emitter : m_Emitters)
    if (emitter->HasLiveParticle()) return true;
  return false;
}

void CFireParticleLine::Draw() {
  if (!m_Active) return;
  for (auto& emitter : m_Emitters) emitter->Draw();
}

void CFireParticleLine::DrawTransform(const D3DMATRIX& matrix) {
  if (!m_Active) return;
  for (auto& emitter : m_Emitters) emitter->DrawTransform(matrix);
}

// True for a line without emitters, so a caller waiting for full ignition is not held up by an
// empty line.
bool CFireParticleLine::IsAllEmitting() const {
  for (const auto& emitter : m_Emitters)
    if (!emitter->IsEmitting()) return false;
  return true;
}
