/*
 * Draws a base picture with one cell of an eye sheet over it, and changes that cell over time.
 * Load reads both pictures, the grid and the frame lists from a script; Update then alternates
 * between a pause and a randomly chosen list, and Draw shows whichever cell GetShownFrame reports.
 * Textures come from the manager's pool and go back to it in Release, which also resets the
 * playback state, so a load always starts from an empty layer.
 */
#include "sdk/gamelibrary/cg/TalkCgImageEye.h"

#include "sdk/base/file/ScriptReader.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/Random.h"
#include "sdk/base/math/SaturatedInt.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/graphics3d/D3DDevice.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;
using GameBase::kLinearFilter;
using GameBase::kPointFilter;
using GameBase::SetCurrentTextureFilter;

namespace {

constexpr int kEyeScriptTokens = 10;

// One generator for every eye layer, seeded from the clock at its first use.
Base::Math::CRandom& EyeRandom() {
  // The lambda runs once. Later calls continue the same sequence, so layers loaded together do not
  // repeat each other's choices.
  static Base::Math::CRandom random = [] {
    Base::Math::CRandom made;
    made.Seed(timeGetTime());
    return made;
  }();
  return random;
}

}  // namespace

// Release also serves as the initial state, above all the -1 that means no animation is playing.
CTalkCgImageEye::CTalkCgImageEye() { Release(); }

bool CTalkCgImageEye::Load(const std::string& file) {
  // The old content goes first, so a failed load leaves the layer empty. For the same reason the
  // argument must not refer to m_FileName, which is cleared here.
  Release();
  if (!_ReadFile(file) || !m_BaseTexture || !m_EyeTexture) {
    Release();
    return false;
  }
  m_FileName = file;
  return true;
}

// The first line has to carry the #eye_anime_sc tag, and lines with unknown tags are passed over.
// A failure halfway can leave one texture held; Load gives it back through Release.
bool CTalkCgImageEye::_ReadFile(const std::string& file) {
  GameBase::CTexturePool* pool = m_Manager ? m_Manager->GetTexturePool() : nullptr;
  Base::File::CScriptReader reader;
  std::string tokens[kEyeScriptTokens];
  if (!pool || !reader.Load(file) || !reader.ReadLine(tokens, kEyeScriptTokens) || tokens[0] != "#eye_anime_sc")
    return false;
  while (reader.ReadLine(tokens, kEyeScriptTokens)) {
    if (tokens[0] == "#base") {
      // A repeated tag replaces the earlier texture, which is returned first so that each texture
      // taken from the pool is released once.
      if (m_BaseTexture) pool->ReleaseTexture(m_BaseTexture);
      m_BaseTexture = pool->GetTexture(tokens[1], false);
      if (!m_BaseTexture) return false;
    } else if (tokens[0] == "#eye") {
      if (m_EyeTexture) pool->ReleaseTexture(m_EyeTexture);
      m_EyeTexture = pool->GetTexture(tokens[1], false);
      if (!m_EyeTexture) return false;
      m_Cols = StringToInt(tokens[2]);
      m_Rows = StringToInt(tokens[3]);
      m_EyeX = StringToInt(tokens[4]);
      m_EyeY = StringToInt(tokens[5]);
      m_Grid = GameBase::CDivideTexture(m_EyeTexture, m_Cols, m_Rows);
    } else if (tokens[0] == "#blank") {
      m_BlankMin = StringToInt(tokens[1]);
      m_BlankMax = StringToInt(tokens[2]);
    } else if (tokens[0] == "#anime") {
      ANIMATION animation;
      // The block ends at "##" or at the end of the file, and each line before that is one frame
      // of three numbers.
      while (reader.ReadLine(tokens, kEyeScriptTokens) && tokens[0] != "##")
        animation.push_back(FRAME{StringToInt(tokens[0]), StringToInt(tokens[1]), StringToInt(tokens[2])});
      // A block without frames has nothing to show: it adds no animation.
      if (!animation.empty()) m_Animations.push_back(std::move(animation));
    }
  }
  return true;
}

// Position, scale, rotation and brightness are not touched, so a layer loaded again keeps its
// placement.
void CTalkCgImageEye::Release() {
  GameBase::CTexturePool* pool = m_Manager ? m_Manager->GetTexturePool() : nullptr;
  if (pool && m_BaseTexture) pool->ReleaseTexture(m_BaseTexture);
  if (pool && m_EyeTexture) pool->ReleaseTexture(m_EyeTexture);
  m_BaseTexture = m_EyeTexture = nullptr;
  m_Grid = GameBase::CDivideTexture();
  m_Animations.clear();
  m_Cols = m_Rows = m_EyeX = m_EyeY = 0;
  m_BlankMin = m_BlankMax = 0;
  // With a pause of 0, the first Update after loading starts an animation at once.
  m_PauseLength = m_FrameCount = 0;
  m_LastAnimation = m_LastFrame = 0;
  m_CurrentAnimation = m_CurrentFrame = -1;
  m_FileName.clear();
}

void CTalkCgImageEye::Update() {
  if (IsLoaded()) {
    if (m_CurrentAnimation < 0) {
      if (++m_FrameCount >= m_PauseLength) {
        m_CurrentAnimation = int(EyeRandom().GetRandom() % m_Animations.size());
        m_CurrentFrame = 0;
        m_FrameCount = 0;
      }
    } else {
      const ANIMATION& animation = m_Animations[m_CurrentAnimation];
      // With a duration of 3, a frame after the first stays for three updates; the first frame
      // stays one longer, as the update that starts it is not counted. A duration of 0 still shows
      // the frame for one update.
      if (m_FrameCount >= animation[m_CurrentFrame].duration) {
        m_FrameCount = 0;
        if (++m_CurrentFrame >= int(animation.size())) _EndAnimation();
      }
      // Also runs after _EndAnimation, so the closing update counts as the first of the pause: a
      // length of 10 ends on the ninth update after it.
      ++m_FrameCount;
    }
  }
  _UpdateSpriteInfoAnime();
}

void CTalkCgImageEye::_EndAnimation() {
  // Saved before the reset below, because the final frame stays on screen during the pause.
  m_LastAnimation = m_CurrentAnimation;
  m_LastFrame = int(m_Animations[m_CurrentAnimation].size()) - 1;
  m_CurrentAnimation = m_CurrentFrame = -1;
  m_FrameCount = 0;
  // A maximum below the minimum counts as the minimum.
  const int spread = m_BlankMax - m_BlankMin;
  // The maximum itself is not reached: 60 and 180 give 60..179.
  m_PauseLength = spread > 0 ? m_BlankMin + int(EyeRandom().GetRandom() % unsigned(spread)) : m_BlankMin;
}

void CTalkCgImageEye::GetShownFrame(int* animation, int* frame) const {
  const bool playing = m_CurrentAnimation >= 0;
  *animation = playing ? m_CurrentAnimation : m_LastAnimation;
  *frame = playing ? m_CurrentFrame : m_LastFrame;
}

const CTalkCgImageEye::FRAME& CTalkCgImageEye::GetShownCell() const {
  int animation = 0, frame = 0;
  GetShownFrame(&animation, &frame);
  // Needs at least one animation. Before anything has played, the indices are 0 and 0, the first
  // frame of the first list.
  return m_Animations[animation][frame];
}

D3DMATRIX CTalkCgImageEye::_Transform(float x, float y) {
  // The pictures at the screen's scale, as a still layer's picture.
  const float k = _ScreenFactor();
  // The scale centre goes through the same screen factor as the pictures, so it stays on the same
  // picture point.
  const float cx = float(Base::Math::ScaledPlace(m_ScaleCenterX, k)), cy = float(Base::Math::ScaledPlace(m_ScaleCenterY, k));
  return Product({Scaling3(k, k, 1.0f), PlacementMatrix(m_Angle, float(m_RotateCenterX), float(m_RotateCenterY), m_ScaleX,
                                                        m_ScaleY, cx, cy, m_Matrix, Translation3(x, y, 0))});
}

void CTalkCgImageEye::Draw() {
  if (!IsLoaded() || !G3D::CD3DDeviceReference::GetDevice()) return;
  const FRAME& cell = GetShownCell();
  const D3DCOLOR color = LayerColor(m_Bright, m_Alpha);
  const bool shaken = _IsScreenEffect();
  // The offset counts only while _IsScreenEffect holds; otherwise the layer stays at its plain
  // position.
  const int x = m_PosX + (shaken ? m_OffsetX : 0), y = m_PosY + (shaken ? m_OffsetY : 0);
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  DrawByMode(m_BaseTexture, m_DrawMode, _Transform(float(x), float(y)), color);
  const float k = _ScreenFactor();
  // The eye's place is given in base picture pixels, so it is scaled before being added to the
  // screen position: 200 at a factor of 0.5 moves it by 100.
  const D3DMATRIX eye = _Transform(float(x) + float(m_EyeX) * k, float(y) + float(m_EyeY) * k);
  switch (m_DrawMode) {
    case 0: m_Grid.DrawTransform(eye, 0.0f, 0.0f, color, cell.col, cell.row); break;
    case 1: m_Grid.DrawTransform2(eye, 0.0f, 0.0f, color, cell.col, cell.row); break;
    case 2: m_Grid.DrawTransform3(eye, 0.0f, 0.0f, color, cell.col, cell.row); break;
    default: break;
  }
  // Point filtering is put back for whatever is drawn next.
  SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

void CTalkCgImageEye::SetPosition(int x, int y) {
  m_PosX = x;
  m_PosY = y;
}

void CTalkCgImageEye::SetScale(float sx, float sy, int cx, int cy) {
  m_ScaleX = sx;
  m_ScaleY = sy;
  m_ScaleCenterX = cx;
  m_ScaleCenterY = cy;
}

void CTalkCgImageEye::SetRotate(int angle, int cx, int cy) {
  m_Angle = angle;
  m_RotateCenterX = cx;
  m_RotateCenterY = cy;
}

// Reads 16 consecutive floats, so the caller must supply a whole 4 x 4 matrix; GetMatrix writes as
// many.
void CTalkCgImageEye::SetMatrix(const float* matrix) { std::copy(matrix, matrix + 16, m_Matrix); }
void CTalkCgImageEye::SetBright(int bright) { m_Bright = std::clamp(bright, 0, 255); }
void CTalkCgImageEye::SetBlur(int blur) { m_Blur = std::clamp(blur, 0, 255); }

void CTalkCgImageEye::SetOffset(int x, int y) {
  m_OffsetX = x;
  m_OffsetY = y;
}

void CTalkCgImageEye::GetPosition(int* x, int* y) {
  *x = m_PosX;
  *y = m_PosY;
}

void CTalkCgImageEye::GetScale(float* sx, float* sy, int* center) {
  *sx = m_ScaleX;
  *sy = m_ScaleY;
  center[0] = m_ScaleCenterX;
  center[1] = m_ScaleCenterY;
}

void CTalkCgImageEye::GetRotate(int* angle, int* center) {
  *angle = m_Angle;
  center[0] = m_RotateCenterX;
  center[1] = m_RotateCenterY;
}

void CTalkCgImageEye::GetMatrix(float* matrix) { std::copy(m_Matrix, m_Matrix + 16, matrix); }

void CTalkCgImageEye::GetOffset(int* x, int* y) {
  *x = m_OffsetX;
  *y = m_OffsetY;
}

void CTalkCgImageEye::GetImageSize(int* width, int* height) {
  // The base picture alone gives the size, before screen factor and scale; an unloaded layer
  // reports 0 x 0.
  const SIZE size = IsLoaded() ? m_BaseTexture->GetSize() : SIZE{0, 0};
  *width = size.cx;
  *height = size.cy;
}

}  // namespace VostGameSDK4th::GameLibrary
