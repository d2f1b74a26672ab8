/*
 * Simulates particles and draws them additively, in three families: bursts made once at the start,
 * streams that add some on each step, and drifts that cross the screen. Load brings in the images,
 * Start empties the list and lets the family prime it, and Update then runs one step at a time
 * while the system is running. A step ends in _Move, which advances the particles and removes the
 * finished ones; Draw only reads the list. Angles are in 512ths of a full turn, and the random
 * generators are shared between systems of one kind.
 */
#include "sdk/gamelibrary/cg/ParticleBase.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/math/Random.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;
using Base::Math::CSinTable;

namespace {

constexpr int kKinds = 6;
constexpr int kPrimeSteps = 1000;
constexpr float kPi = 3.14159265358979f;

// One generator per kind, shared by every system of that kind, made and seeded from the clock
// at its first use. The warm-up of a drifting kind may run on the preload thread.
class KindRandom {
 public:
  DWORD Next() {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Random) {
      m_Random = std::make_unique<Base::Math::CRandom>();
      m_Random->Seed(timeGetTime());
    }
    return m_Random->GetRandom();
  }

 private:
  std::mutex m_Lock;
  std::unique_ptr<Base::Math::CRandom> m_Random;
};

// The kind is used as an index unchecked, so it must be 0..5.
KindRandom& RandomOfKind(int kind) {
  static KindRandom generators[kKinds];
  return generators[kind];
}

float Cos(int angle) { return float(CSinTable::Cos(angle)) / 65536.0f; }
float Sin(int angle) { return float(CSinTable::Sin(angle)) / 65536.0f; }

// Truncation toward zero that stays defined for any float.
int64_t Trunc(float value) {
  // NaN is the one value unequal to itself. It would pass through the clamp, and converting it to
  // an integer is undefined.
  if (!(value == value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -1.0e15f, 1.0e15f));
}

// A count of the amount per 1000; none for a negative amount.
int64_t PerThousand(int amount, int rate) { return amount > 0 ? int64_t(amount) * rate / 1000 : 0; }

// Rules of the four radial kinds: start, alpha and its step, speed and sway step (both times the
// speed factor), removal.
struct RadialRules {
  bool ring;
  float startAlpha, alphaStep, speed, swayStep;
  bool fadesIn;
};
// At speed factor 1 the first row fades out after 85 steps (255 / 3), about 680 pixels from the
// emitter. The ring rows start at radius 504 and move 8 inward per step: after 63 steps they are
// at the emitter with alpha 252, and the next step removes them.
constexpr RadialRules kRadialRules[4] = {
    {false, 255.0f, -3.0f, 8.0f, 4.8f, false},
    {true, 0.0f, 4.0f, -8.0f, -4.8f, true},
    {false, 255.0f, -4.0f, 8.0f, 4.8f, false},
    {true, 0.0f, 4.0f, -8.0f, -4.8f, true},
};

PARTICLE RadialParticle(const ParticleInitializeInfo& info, const RadialRules& rules, int u) {
  const float f0 = info.m_SpeedFactor;
  PARTICLE particle;
  particle.x = info.m_EmitterX;
  particle.y = info.m_EmitterY;
  if (rules.ring) {
    const float radius = 512.0f - 8.0f * f0;
    particle.x += float(Trunc(radius * Cos(u)));
    particle.y += float(Trunc(radius * Sin(u)));
  }
  particle.alpha = rules.startAlpha;
  particle.alphaStep = rules.alphaStep * f0;
  particle.vx = rules.speed * f0 * Cos(u);
  particle.vy = rules.speed * f0 * Sin(u);
  particle.swayAmplitude = 30.0f * info.m_SwayFactor;
  particle.swayPhaseStep = rules.swayStep * f0;
  return particle;
}

// Each axis is done when the particle has passed the limit it is heading for, or does not move
// along that axis; both must be done. A particle that starts beyond the left limit and moves right
// is therefore kept. The limits are the extremes of the drift's starting ellipse: 640 -/+ 768 and
// 300 -/+ 512.
bool Outside(const PARTICLE& p) {
  const bool outsideX = (p.vx < 0 && p.x < -128.0f) || (p.vx > 0 && p.x > 1408.0f) || p.vx == 0;
  const bool outsideY = (p.vy < 0 && p.y < -212.0f) || (p.vy > 0 && p.y > 812.0f) || p.vy == 0;
  return outsideX && outsideY;
}

}  // namespace

// The shared system.

bool CParticleBase::Load(const ParticleInitializeInfo& info) {
  m_Info = info;
  if (info.m_Amount > kAmountBound) {
    DebugLog("CParticleBase::Load() 量%dを%dに制限", info.m_Amount, kAmountBound);
    m_Info.m_Amount = kAmountBound;
  }
  bool loaded = true;
  for (int i = 0; i < kImages; ++i) {
    // An empty name leaves its slot as it is, and a file that fails does not keep the others from
    // loading.
    if (info.m_ImageFile[i].empty()) continue;
    m_Image[i].SetColorKey(0);
    if (!m_Image[i].CreateFromFile(info.m_ImageFile[i], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) loaded = false;
  }
  return loaded;
}

void CParticleBase::Release() {
  m_Info = ParticleInitializeInfo();
  for (auto& image : m_Image) image.Release();
}

bool CParticleBase::IsLoaded() {
  return std::any_of(std::begin(m_Image), std::end(m_Image), [](auto& image) { return image.IsCreated(); });
}

// The range keeps the grey computed in Draw within one byte.
void CParticleBase::SetAlpha(int alpha) { m_Alpha = std::clamp(alpha, 0, 255); }

void CParticleBase::Start() {
  m_Particles.clear();
  m_Running = true;
  Prime();
}

void CParticleBase::Update() {
  if (m_Running) Step();
}

// Draws again until it hits a created image, so callers must check IsLoaded first; with no image
// the loop would not end.
template <class Random>
int CParticleBase::_ChooseImage(Random& random) {
  for (;;) {
    const int image = int(random.Next() % kImages);
    if (m_Image[image].IsCreated()) return image;
  }
}

// Direction 500 and width 64 give lo = 468 and hi = 532 % 512 = 20, a window across the wrap: u >=
// 468 or u <= 20. Equal ends, as from width 0, let every angle through.
bool CParticleBase::_InWindow(int u) const {
  const int64_t half = m_Info.m_WindowWidth / 2;
  const int64_t lo = (m_Info.m_Direction - half) % 512;
  const int64_t hi = (m_Info.m_Direction + half) % 512;
  if (lo == hi) return true;
  if (lo < hi) return lo <= u && u <= hi;
  return u >= lo || u <= hi;
}

void CParticleBase::_Move(Removal removal) {
  for (PARTICLE& p : m_Particles) {
    p.x += p.vx;
    p.y += p.vy;
    p.alpha += p.alphaStep;
    p.swayPhase += p.swayPhaseStep;
    // The test sees the values after the move, so a particle that reaches its limit in this step
    // is not drawn again.
    switch (removal) {
      case Removal::kFadedOut: p.alive = p.alpha > 0.0f; break;
      case Removal::kFadedIn: p.alive = p.alpha < 255.0f; break;
      case Removal::kOutside: p.alive = !Outside(p); break;
    }
  }
  m_Particles.remove_if([](const PARTICLE& p) { return !p.alive; });
}

bool CParticleBase::_Transform(const PARTICLE& p, D3DMATRIX* out) {
  const float theta = p.vx == 0.0f && p.vy == 0.0f ? 0.0f : std::atan2(p.vy, p.vx);
  // The sway acts at right angles to the motion: a particle flying along x swings along y.
  const float sway = Sin(int(Trunc(p.swayPhase) & 511)) * p.swayAmplitude;
  const float swayX = std::cos(theta + kPi / 2) * sway, swayY = std::sin(theta + kPi / 2) * sway;
  const SIZE size = m_Image[p.image].GetSize();
  const float halfW = float(size.cx) / 2, halfH = float(size.cy) / 2;
  *out = Product({Translation3(-halfW, -halfH, 0), FromFloats(p.matrix), Translation3(halfW, halfH, 0),
                  Translation3(p.x - float(size.cx / 2), p.y - float(size.cy / 2), 0), Translation3(swayX, swayY, 0)});
  const D3DMATRIX& m = *out;
  // Two opposite corners of the picture, widened by a pixel, decide whether it is worth drawing.
  const float x0 = m._41, y0 = m._42;
  const float x1 = m._11 * float(size.cx) + m._21 * float(size.cy) + m._41;
  const float y1 = m._12 * float(size.cx) + m._22 * float(size.cy) + m._42;
  const int64_t left = Trunc(std::min(x0, x1)) - 1, right = Trunc(std::max(x0, x1)) + 1;
  const int64_t top = Trunc(std::min(y0, y1)) - 1, bottom = Trunc(std::max(y0, y1)) + 1;
  return right > 0 && left < kDesignWidth && bottom > 0 && top < kDesignHeight;
}

void CParticleBase::Draw() {
  if (!m_Running) return;
  // One run of additive draws: the states the particles share are set once for them all.
  G3D::CD3DTextureDrawRun run(G3D::DrawStem::kAdd, G3D::kDrawVertexFvf);
  for (const PARTICLE& p : m_Particles) {
    D3DMATRIX matrix;
    if (!_Transform(p, &matrix)) continue;
    // In an additive draw the colour's brightness does the fading: layer alpha 128 and particle
    // alpha 127.5 give 64, colour 0x404040.
    const DWORD grey = DWORD(Trunc(float(m_Alpha) * p.alpha / 255.0f)) & 0xFF;
    m_Image[p.image].DrawAddTransform(&matrix, 0.0f, 0.0f, 0xFF000000 | grey * 0x010101);
  }
}

// Bursts.

void CParticleBurst::Prime() {
  const int64_t n = PerThousand(m_Info.m_Amount, 30);
  if (!IsLoaded()) return;
  const RadialRules& rules = kRadialRules[m_Kind];
  for (int64_t k = 0; k < n; ++k) {
    // Angles are spread evenly over the full turn before the window is applied, so a narrow window
    // yields fewer particles, not denser ones. Amount 1000 gives n = 30 and angles 0, 17, 34 and
    // so on; below 34, n is 0 and the loop does not run.
    const int u = int(512 * k / n);
    if (!_InWindow(u)) continue;
    PARTICLE particle = RadialParticle(m_Info, rules, u);
    particle.image = _ChooseImage(RandomOfKind(m_Kind));
    m_Particles.push_back(particle);
  }
}

void CParticleBurst::Step() {
  // Nothing is added here, so a burst is over once its first particles are gone.
  if (IsLoaded()) _Move(kRadialRules[m_Kind].fadesIn ? Removal::kFadedIn : Removal::kFadedOut);
}

// Streams.

void CParticleStream::Step() {
  KindRandom& random = RandomOfKind(m_Kind);
  const int64_t n = PerThousand(m_Info.m_Amount, 6);
  if (IsLoaded() && n > 0) {
    const RadialRules& rules = kRadialRules[m_Kind];
    // Amount 1000 gives n = 6 and 0..5 tries per step; n must be above 0 for the remainder. A try
    // outside the window is used up, not repeated.
    for (int64_t count = int64_t(random.Next() % uint64_t(n)); count > 0; --count) {
      const int u = int(random.Next() & 511);
      if (!_InWindow(u)) continue;
      PARTICLE particle = RadialParticle(m_Info, rules, u);
      particle.image = _ChooseImage(random);
      m_Particles.push_back(particle);
    }
  }
  _Move(kRadialRules[m_Kind].fadesIn ? Removal::kFadedIn : Removal::kFadedOut);
}

// Drifts.

void CParticleDrift::Prime() {
  if (m_Kind != 5) return;
  // Kind 5 runs 1000 steps ahead, so its particles are already spread along their paths at the
  // first draw.
  for (int i = 0; i < kPrimeSteps; ++i) Step();
}

void CParticleDrift::Step() {
  KindRandom& random = RandomOfKind(m_Kind);
  const int64_t n = PerThousand(m_Info.m_Amount, 60);
  if (IsLoaded() && n > 0) {
    const float f0 = m_Info.m_SpeedFactor;
    const int d = m_Info.m_Direction;
    for (int64_t attempts = int64_t(random.Next() % uint64_t(n)); attempts > 0; --attempts) {
      // One try in ten makes a particle: amount 1000 gives 0..59 tries, about three particles per
      // step.
      if (random.Next() % 10 != 0) continue;
      PARTICLE particle;
      const int u = int(random.Next() & 511);
      particle.x = 640.0f + 768.0f * Cos(u);
      particle.y = 300.0f + 512.0f * Sin(u);
      particle.alpha = 255.0f;
      const int m = int(random.Next() % 200);
      // m is 0..199, so the speed runs from 6 to 9.98 times the speed factor, with 8 in the
      // middle.
      const float speed = 8.0f * f0 + 2.0f * f0 * float(m - 100) / 100.0f;
      particle.vx = speed * Cos(d);
      particle.vy = speed * Sin(d);
      particle.swayPhaseStep = 0.6f * speed;
      // A random start keeps particles from swaying in unison; _Transform uses the phase modulo
      // 512.
      particle.swayPhase = float(random.Next() & 1023);
      particle.swayAmplitude = 30.0f * m_Info.m_SwayFactor;
      particle.image = _ChooseImage(random);
      m_Particles.push_back(particle);
    }
  }
  _Move(Removal::kOutside);
}

}  // namespace VostGameSDK4th::GameLibrary
