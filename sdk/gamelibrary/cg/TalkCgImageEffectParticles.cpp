/*
 * Runs layers made of many small moving pictures: a shared base keeps the particle list, and each
 * kind supplies the start places, the test for having left and the drawing through virtual
 * methods. Create stores the kind's settings and calls _Start, which builds the pictures, measures
 * their visible parts and runs updates ahead, so the first drawn frame is already populated. After
 * that Update adds, moves and removes particles, while Draw only reads the list. Pictures have to
 * be rebuilt through _Build, since drawing relies on bounds measured from them.
 */
#include "sdk/gamelibrary/cg/TalkCgImageEffectParticles.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SaturatedInt.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/DrawTypes.h"

#include <algorithm>
#include <cstdint>

namespace VostGameSDK4th::GameLibrary {

namespace {

namespace G3D = Base::Graphics::Graphics3D;
using Base::Math::CSinTable;

using GameBase::kLinearFilter;
using GameBase::kPointFilter;
constexpr const char* kSandFiles[CTalkCgImageEffectParticles::kPictureCount] = {
    "parts\\0_000_000.bmp", "parts\\0_000_001.bmp", "parts\\0_000_002.bmp"};
constexpr const char* kRainFile = "sys\\rain.bmp";
constexpr int kStripHeight = 20;
// The field of the sand and of the rain kinds, in pixels.
constexpr int kSandWidth = 800, kSandHeight = 600;
// Slanted rain starts beyond these limits, for example at x = -888 against a left limit of -404.
// Such a streak survives because HasLeftField tests only the sides it is heading for.
constexpr int kRainLeft = -404, kRainTop = -404, kRainRight = 1684, kRainBottom = 1124;
// The streak pivot inside a rain strip.
constexpr float kStreakPivotX = 202.0f, kStreakPivotY = 3.0f;

// Positions and alphas saturate at the int range: save records can carry any centre and speed, and
// a particle pinned there is far outside every field.
using Base::Math::SaturatedInt;

// The 32-bit product of a table entry and a speed, shifted down arithmetically.
int TableProduct(int index, int speed) {
  // The product is cut to 32 bits before the shift, so an extreme speed wraps here. The shift
  // rounds towards minus infinity, so a small negative product gives -1, not 0.
  return int32_t(int64_t(CSinTable::Sin(index)) * speed) >> 16;
}

// The turn of the whole field: two sine-table steps per rotation step.
D3DMATRIX FieldTurn(int rotation) { return SinTableRotationZ(int((2u * unsigned(rotation)) & 511u)); }

// The steps apply from left to right: the pivot goes to the origin, the strip is shrunk and turned
// there, then moved to its place with the pivot added back. The mask keeps the negated angle
// within 0..511, so 10 becomes 502.
D3DMATRIX StreakMatrix(const EFFECT_PARTICLE& particle) {
  return Product({Translation3(-kStreakPivotX, -kStreakPivotY), Scaling3(0.5f, 0.3f, 0), SinTableRotationZ(-particle.angle & 511),
                  Translation3(float(particle.drawX) + kStreakPivotX, float(particle.drawY) + kStreakPivotY)});
}

}  // namespace

// ---- the family ----

void CTalkCgImageEffectParticles::_Start(int speed, int maxCount) {
  m_Speed = speed;
  // Only the upper end is limited. A negative count passes through, and _Spawn then adds nothing,
  // as even an empty list is above it.
  m_MaxCount = std::min(maxCount, kMaxCountBound);
  if (maxCount > kMaxCountBound)
    DebugLog("CTalkCgImageEffectParticles::Create() 最大数%dを%dに制限", maxCount, kMaxCountBound);
  _Build();
  // Must be set before the warm-up loop, because Update returns at once for an inactive layer and
  // the field would stay empty.
  m_IsActive = true;
  for (int i = 0; i < kWarmUpFrames; ++i) Update();
}

void CTalkCgImageEffectParticles::_Build() {
  _BuildPictures();
  // Measured after the pictures exist and again on each rebuild; a picture that is not created
  // gets an empty rectangle, which makes the draws skip it.
  for (int i = 0; i < kPictureCount; ++i) m_Bounds[i] = VisibleBounds(GetPicture(i));
}

RECT CTalkCgImageEffectParticles::VisibleBounds(G3D::ITexture* picture) {
  if (!picture->IsCreated()) return RECT{0, 0, 0, 0};
  const SIZE size = picture->GetSize();
  // Starts inside out, so the first visible pixel sets all four sides. A single pixel at (5, 7)
  // gives left 4, top 6, right 7, bottom 9, with right and bottom exclusive.
  RECT bounds{LONG(size.cx), LONG(size.cy), 0, 0};
  // One lock a tile; a loader thread holds the device lock through the scan.
  G3D::CD3DDeviceScopedLock deviceLock;
  G3D::ForEachTile(picture, &G3D::ITexture::GetTileSize, [&](int tx, int ty, const RECT& tile) {
    G3D::CD3DTexture* texture = picture->GetTexture(tx, ty);
    if (!texture) return;
    Base::Graphics::Graphics2D::CSurfaceLocker lock(texture);
    for (LONG y = tile.top; y < tile.bottom; ++y)
      for (LONG x = tile.left; x < tile.right; ++x)
        if (texture->GetPixel(int(x - tile.left), int(y - tile.top)) >> 24) {
          bounds.left = std::min(bounds.left, x - 1);
          bounds.top = std::min(bounds.top, y - 1);
          bounds.right = std::max(bounds.right, x + 2);
          bounds.bottom = std::max(bounds.bottom, y + 2);
        }
  });
  // Without a visible pixel the rectangle is still inside out and is returned as empty. Otherwise
  // the one-pixel widening may have crossed the picture's edge and is cut back below.
  if (bounds.left >= bounds.right) return RECT{0, 0, 0, 0};
  return RECT{std::max<LONG>(bounds.left, 0), std::max<LONG>(bounds.top, 0), std::min(bounds.right, size.cx),
              std::min(bounds.bottom, size.cy)};
}

void CTalkCgImageEffectParticles::_DrawVisible(int picture, const D3DMATRIX& matrix, D3DCOLOR color) {
  const RECT& b = m_Bounds[picture];
  if (b.left >= b.right || b.top >= b.bottom) return;
  const G3D::RECTF area{float(b.left), float(b.top), float(b.right), float(b.bottom)};
  // The same rectangle serves as target and source, so the trimmed part lands exactly where it
  // would within the whole picture.
  GetPicture(picture)->DrawTransformRect(&matrix, area, area, color);
}

int CTalkCgImageEffectParticles::ParticleSpeed(int speed, int picture, DWORD random) {
  // The spread is 0 for small speeds, such as 1 / 2, and a remainder by zero has to be avoided.
  auto below = [random](int n) { return n == 0 ? 0 : int64_t(random % DWORD(n)); };
  const int64_t s = speed;
  int64_t result = 0;
  switch (picture) {
    case 0: result = s - s / 4 + below(speed / 2); break;
    case 1: result = s / 2 - s / 8 + below(speed / 4); break;
    default: result = s / 3 - s / 8 + below(speed / 4); break;
  }
  // Kept in 32 bits as the movement's products are; sensible speeds stay far below.
  return int(int32_t(uint32_t(result)));
}

void CTalkCgImageEffectParticles::Move(EFFECT_PARTICLE& particle) {
  // Half a turn added to the angle negates the sine, so angles from 0 to 256 move up, towards
  // smaller y. Three quarters of a turn gives the negated cosine, which the subtraction for x
  // turns back into movement to the right at angle 0.
  particle.y = SaturatedInt(int64_t(particle.y) + TableProduct(particle.angle + 256, particle.speed));
  particle.x = SaturatedInt(int64_t(particle.x) - TableProduct(particle.angle + 384, particle.speed));
  // Division truncates towards zero, so x values from -15 to 15 all show at pixel 0. The exact
  // position stays in x and y, and slow particles still add up their fractions.
  particle.drawX = particle.x / 16;
  particle.drawY = particle.y / 16;
  if (particle.speed == 0) particle.alive = false;
}

bool CTalkCgImageEffectParticles::HasLeftField(const EFFECT_PARTICLE& particle, int left, int top, int right,
                                               int bottom) {
  const int x = particle.drawX, y = particle.drawY;
  // Each quarter turn has its two sides ahead: angle 10 is in quarter 0 and tests right and top,
  // angle 502 is in quarter 3 and tests right and bottom. The sides behind are left out so that a
  // particle can enter from outside the field.
  switch ((particle.angle & 511) / 128) {
    case 0: return x > right || y < top;
    case 1: return x < left || y < top;
    case 2: return x < left || y > bottom;
    default: return x > right || y > bottom;
  }
}

void CTalkCgImageEffectParticles::_Spawn() {
  const int count = int(std::min<size_t>(m_Particles.size(), size_t(INT32_MAX)));
  // A list exactly at the maximum still grows once more, so the count can pass it by one batch.
  if (count > m_MaxCount) return;
  // With a maximum of 1000, n is 7 below 333 particles and 41 from there on, so a batch is 5..6 at
  // first and 5..40 later. The floor of 5 also holds for a maximum of 0, where n is 0.
  const int n = count < m_MaxCount / 3 ? m_MaxCount / 128 : m_MaxCount / 24;
  const int added = std::max(_Below(n), 5);
  for (int i = 0; i < added; ++i) {
    EFFECT_PARTICLE& particle = m_Particles.emplace_back();
    particle.picture = _Below(kPictureCount);
    _Place(particle);
    // _Place works in whole pixels; from here on the position is in sixteenths, as Move expects.
    particle.x = SaturatedInt(int64_t(particle.x) * 16);
    particle.y = SaturatedInt(int64_t(particle.y) * 16);
    particle.speed = ParticleSpeed(m_Speed, particle.picture, m_Random.GetRandom());
  }
}

void CTalkCgImageEffectParticles::Update() {
  if (!m_IsActive) return;
  _Spawn();
  // Move comes first because _HasLeft reads the drawn pixel it computes. New particles are moved
  // in this same pass, so none is drawn at its initial 9999.
  for (EFFECT_PARTICLE& particle : m_Particles) {
    Move(particle);
    _Advance(particle);
    if (_HasLeft(particle)) particle.alive = false;
  }
  // Deaths are only marked during the loop and removed here, which keeps the iteration above
  // valid.
  m_Particles.remove_if([](const EFFECT_PARTICLE& particle) { return !particle.alive; });
}

void CTalkCgImageEffectParticles::Draw() {
  if (!_IsScreenEffect()) return;
  if (m_Particles.empty()) return;
  // One run of draws under the device's lock: the states every particle's draw shares are set
  // once, and the filter, linear for each particle and point after it, once around them all.
  // Other threads wait for the whole layer, as for one draw.
  G3D::CD3DTextureDrawRun run(G3D::DrawStem::kAlpha, G3D::kDrawVertexFvf);
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  for (const EFFECT_PARTICLE& particle : m_Particles) _Draw(particle);
  GameBase::SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

// Position and offset are kept to be read back; the particle matrices do not include them.
void CTalkCgImageEffectParticles::SetPosition(int x, int y) {
  m_PosX = x;
  m_PosY = y;
}

void CTalkCgImageEffectParticles::GetPosition(int* x, int* y) {
  *x = m_PosX;
  *y = m_PosY;
}

void CTalkCgImageEffectParticles::SetOffset(int x, int y) {
  m_OffsetX = x;
  m_OffsetY = y;
}

void CTalkCgImageEffectParticles::GetOffset(int* x, int* y) {
  *x = m_OffsetX;
  *y = m_OffsetY;
}

// ---- sand ----

CTalkCgImageSand::~CTalkCgImageSand() {
  m_IsActive = false;
  for (auto& picture : m_Pictures) picture.Release();
}

bool CTalkCgImageSand::Create(int speed, int rotation, int maxCount) {
  // Used for drawing only: grains start, move and leave in the unturned field. A rotation of 64
  // becomes 128 table steps, a quarter turn, and -1 wraps to 510.
  m_Rotation = rotation;
  _Start(speed, maxCount);
  return true;
}

void CTalkCgImageSand::Suspend() {
  // Only the pictures are unloaded. Particles and bounds stay, so Resume needs neither a new
  // measurement nor a warm-up.
  for (auto& picture : m_Pictures) picture.Unload();
}

void CTalkCgImageSand::Resume() {
  for (auto& picture : m_Pictures) picture.Reload();
}

void CTalkCgImageSand::_BuildPictures() {
  for (int i = 0; i < kPictureCount; ++i) {
    m_Pictures[i].CreateFromFile(kSandFiles[i], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  }
}

void CTalkCgImageSand::_Place(EFFECT_PARTICLE& particle) {
  // Gives -20..19, about 14 degrees either side of straight right; negative values wrap, so -20
  // becomes 492.
  particle.angle = _Below(40) - 20;
  if (particle.angle < 0) particle.angle += 512;
  particle.scale = float(_Below(20480)) / 1024.0f;
  // Scales run from 0 to just under 20, and the margin grows with them: 2.5 gives 320 pixels.
  // _HasLeft uses the same margin, so a grain starts exactly on the limit, which does not yet
  // count as outside.
  const int m = Margin(particle.scale);
  switch (m_Random.GetRandom() & 3) {
    case 0: particle.x = -m, particle.y = _Below(kSandHeight); break;
    case 1: particle.x = kSandWidth + m, particle.y = _Below(kSandHeight); break;
    case 2: particle.x = _Below(kSandWidth), particle.y = -m; break;
    default: particle.x = _Below(kSandWidth), particle.y = kSandHeight + m; break;
  }
}

bool CTalkCgImageSand::_HasLeft(const EFFECT_PARTICLE& particle) const {
  const int m = Margin(particle.scale);
  return HasLeftField(particle, -m, -m, kSandWidth + m, kSandHeight + m);
}

void CTalkCgImageSand::_Draw(const EFFECT_PARTICLE& particle) {
  // Scaled about the grain's point (32, 32); the whole field turned about the screen origin.
  const D3DMATRIX matrix =
      Product({Translation3(-32, -32), Scaling3(particle.scale, particle.scale, 0),
               Translation3(float(particle.drawX) + 32.0f, float(particle.drawY) + 32.0f), FieldTurn(m_Rotation)});
  _DrawVisible(particle.picture, matrix, 0xFFFFFFFF);
}

// ---- rain strips ----

template <class Picture>
void CRainStrips<Picture>::Build() {
  // A loader thread fills and copies under the device lock, before the textures' own.
  G3D::CD3DDeviceScopedLock lock;
  for (int i = 0; i < CTalkCgImageEffectParticles::kPictureCount; ++i) {
    // Build runs again on Restore, so the former textures are released before new ones take their
    // place.
    m_Sources[i].Release();
    m_Strips[i].Release();
    m_Sources[i].CreateFromFile(kRainFile, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, false);
    const SIZE size = m_Sources[i].GetSize();
    if (!m_Strips[i].Create(size.cx, kStripHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) continue;
    // Cleared before the copy, so rows the picture does not reach stay transparent and fall
    // outside the visible bounds.
    m_Strips[i].Fill(0);
    m_Strips[i].CopyFromTexture(&m_Sources[i], 0, 0, 0, 0, size.cx, size.cy);
  }
}

template <class Picture>
void CRainStrips<Picture>::Release() {
  for (int i = 0; i < CTalkCgImageEffectParticles::kPictureCount; ++i) {
    m_Sources[i].Release();
    m_Strips[i].Release();
  }
}

// The template bodies are in this file, so each picture type in use needs its instantiation here.
template class CRainStrips<G3D::CTextureMulti>;
template class CRainStrips<G3D::CTextureSingle>;

bool RainHasLeft(const EFFECT_PARTICLE& particle) {
  return CTalkCgImageEffectParticles::HasLeftField(particle, kRainLeft, kRainTop, kRainRight, kRainBottom);
}

// ---- rain ----

bool CTalkCgImageRain::Create(int speed, int rotation, int maxCount) {
  m_Rotation = rotation;
  _Start(speed, maxCount);
  return true;
}

void CTalkCgImageRain::Restore() {
  // Rebuilds pictures and bounds but leaves the particles alone, so the rain continues without
  // another warm-up. A layer that was never started has nothing to rebuild.
  if (m_IsActive) _Build();
}

void CTalkCgImageRain::_Place(EFFECT_PARTICLE& particle) {
  // Gives -10..0, stored as 502..511 or 0: streaks run to the right and slope down by at most
  // about 7 degrees.
  particle.angle = _Below(11) - 10;
  if (particle.angle < 0) particle.angle += 512;
  switch (m_Random.GetRandom() & 3) {
    case 0: particle.x = -888, particle.y = _Below(1080) - 108; break;
    case 1: particle.x = 2168, particle.y = _Below(1080) - 108; break;
    case 2: particle.x = _Below(1920) - 192, particle.y = -888; break;
    default: particle.x = _Below(1920) - 192, particle.y = 1608; break;
  }
}

void CTalkCgImageRain::_Draw(const EFFECT_PARTICLE& particle) {
  // The field is moved so that (400, 300) lies at the origin, turned there and moved back; each
  // streak has its own tilt before that.
  const D3DMATRIX matrix = Product({StreakMatrix(particle), Translation3(-400, -300),
                                    FieldTurn(m_Rotation), Translation3(400, 300)});
  _DrawVisible(particle.picture, matrix, kColor);
}

// ---- bursting rain ----

bool CTalkCgImageRainEx::Create(int speed, int maxCount, int centerX, int centerY) {
  // The centre has to be stored before _Start, whose warm-up already places particles around it.
  m_CenterX = centerX;
  m_CenterY = centerY;
  _Start(speed, maxCount);
  return true;
}

void CTalkCgImageRainEx::Restore() {
  if (m_IsActive) _Build();
}

void CTalkCgImageRainEx::_Place(EFFECT_PARTICLE& particle) {
  particle.angle = int(m_Random.GetRandom() & 511);
  const int index = _ScreenSizeIndex();
  // A centre of 640 becomes 640, 512 or 400. With 640, x starts at 428..447, and the 202 that
  // StreakMatrix adds brings the pivot to 630..649.
  const float f = index == 0 ? 1.0f : index == 1 ? 0.800000011920929f : 0.625f;
  const int64_t cx = SaturatedInt(double(float(m_CenterX) * f)), cy = SaturatedInt(double(float(m_CenterY) * f));
  // Offset by the streak pivot, so the streaks burst from the centre itself.
  particle.x = SaturatedInt(cx + _Below(20) - 10 - 202);
  particle.y = SaturatedInt(cy + _Below(20) - 10);
  particle.tailAlpha = -128;
  particle.headAlpha = 0;
}

void CTalkCgImageRainEx::_Advance(EFFECT_PARTICLE& particle) {
  // Both ends rise by the same step, so the tail stays 128 behind until the head reaches its cap.
  // At speed 100 the step is 2: the head is at 128 after 64 frames, just as the tail reaches 0.
  const double step = particle.speed / 50.0;
  particle.tailAlpha = std::min(SaturatedInt(particle.tailAlpha + step), kAlphaCap);
  particle.headAlpha = std::min(SaturatedInt(particle.headAlpha + step), kAlphaCap);
}

void CTalkCgImageRainEx::_Draw(const EFFECT_PARTICLE& particle) {
  G3D::CTextureSingle& strip = m_Strips.Strip(particle.picture);
  G3D::CD3DTexture* texture = strip.GetTexture(0, 0);
  // The streak's ends fade along its length, so the quad keeps the strip's whole length and is
  // cut only to the rows that show anything: the pixels of the whole strip's quad.
  const RECT& rows = _VisibleBounds(particle.picture);
  if (!strip.IsCreated() || !texture || rows.top >= rows.bottom) return;
  const SIZE size = strip.GetSize();
  const SIZE textureSize = texture->GetTextureSize();
  const float w = float(size.cx), top = float(rows.top), bottom = float(rows.bottom);
  // Divided by the texture's own size, which may exceed the strip's: 404 pixels in a texture 512
  // wide would give u = 0.789.
  const float u = w / float(textureSize.cx), v0 = top / float(textureSize.cy), v1 = bottom / float(textureSize.cy);
  const D3DMATRIX m = StreakMatrix(particle);
  // The clamp must come before the shift: a tail of -128 would otherwise leave 0x80 in the alpha
  // byte and show half opaque instead of invisible.
  const D3DCOLOR tail = D3DCOLOR(std::clamp(particle.tailAlpha, 0, kShownAlphaCap)) << 24 | 0xFFFFFF;
  const D3DCOLOR head = D3DCOLOR(std::clamp(particle.headAlpha, 0, kShownAlphaCap)) << 24 | 0xFFFFFF;
  // The corners with the pixel-centre shift, the tail at x = 0 and the head at x = w.
  const struct {
    float x, y;
    D3DCOLOR color;
    float u, v;
  } corners[4] = {{-0.5f, top - 0.5f, tail, 0, v0}, {w - 0.5f, top - 0.5f, head, u, v0},
                  {-0.5f, bottom - 0.5f, tail, 0, v1}, {w - 0.5f, bottom - 0.5f, head, u, v1}};
  G3D::DRAW_VERTEX vertices[4];
  for (int i = 0; i < 4; ++i) {
    const float x = corners[i].x, y = corners[i].y;
    // Each corner is multiplied as a row vector, with the translation taken from the matrix's
    // fourth row.
    vertices[i] = G3D::DRAW_VERTEX{x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1],
                                   0.0f, 1.0f, corners[i].color, corners[i].u, corners[i].v};
  }
  texture->DrawPrimitive(vertices, sizeof(G3D::DRAW_VERTEX), G3D::kDrawVertexFvf, D3DPT_TRIANGLESTRIP, 2);
}

}  // namespace VostGameSDK4th::GameLibrary
