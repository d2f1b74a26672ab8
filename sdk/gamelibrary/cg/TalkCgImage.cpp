/*
 * Draws one picture through a transform built from position, scale, rotation and a free matrix.
 * Create or Load supplies the picture and resets the placement; Update advances the wave phase,
 * both motions and the sprite-info track; Draw then picks one way of showing it: wave strips, a
 * running motion, a blurred copy or the sharp picture. The motion state links them: the Begin and
 * End calls set it, Update moves it on when a motion finishes, and drawing reads it. Pool pictures
 * are borrowed and go back in Release, while a blank picture belongs to the layer.
 */
#include "sdk/gamelibrary/cg/TalkCgImage.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SaturatedInt.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DMatrix.h"

#include <algorithm>
#include <cstdint>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;
using Base::Math::MatrixProduct;
using GameBase::kLinearFilter;
using GameBase::kPointFilter;
using GameBase::SetCurrentTextureFilter;

namespace {

// One full turn of the sine table; _DrawWave masks with 511, so the two must change together.
constexpr int kWavePhaseRange = 512;
constexpr int kWaveStripRows = 2;

// False for a missing device or missing caps too, in which case _DrawShown falls back to the sharp
// picture.
bool CanBlur(G3D::CD3DDevice* device) {
  G3D::CD3DDeviceCaps* caps = device ? device->GetDeviceCaps() : nullptr;
  return caps && caps->m_Caps.MaxTextureBlendStages >= 4 && caps->IsPixelShaderVersion(0);
}

}  // namespace

CTalkCgImage::CTalkCgImage() {
  SetInMotion(0, 0);
  SetOutMotion(0, 0);
}

CTalkCgImage::~CTalkCgImage() {
  Release();
  ClearSpriteInfoAnime();
  // The motions go back to the factory that made them, which as a member is still alive here.
  if (m_InMotion) m_MotionFactory.Release(m_InMotion);
  if (m_OutMotion) m_MotionFactory.Release(m_OutMotion);
}

void CTalkCgImage::_CreateMotion(GameBase::CMotionTextureBase** motion, int kind, int frames) {
  if (*motion) m_MotionFactory.Release(*motion);
  *motion = m_MotionFactory.Create(kind);
  // A kind the factory makes nothing for leaves the pointer null, and the layer then shows or
  // hides without a motion.
  if (!*motion) return;
  (*motion)->SetTexture(m_Texture);
  (*motion)->SetFrame(frames);
}

void CTalkCgImage::_ResetAttributes() {
  m_PosX = m_PosY = 0;
  m_PosZ = 0;
  SetScale(1.0f, 1.0f, 0, 0);
  SetRotate(0, 0, 0);
  std::copy(kIdentityMatrix, kIdentityMatrix + 16, m_Matrix);
  // SetBright clamps this to 255. Alpha, blur, draw mode and wave keep their values here.
  SetBright(256);
}

bool CTalkCgImage::Create(int width, int height) {
  Release();
  _ResetAttributes();
  if (!m_OwnTexture.Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) {
    Release();
    return false;
  }
  m_Texture = &m_OwnTexture;
  m_IsOwnTexture = true;
  return true;
}

bool CTalkCgImage::Load(const std::string& file, bool poolFlag) {
  // Release has to run while m_IsOwnTexture still describes the old picture: with the flag cleared
  // first, the layer's own texture would be handed to the pool.
  Release();
  m_FileName = file;
  m_IsOwnTexture = false;
  _ResetAttributes();
  m_Alpha = 255;
  m_Blur = 0;
  GameBase::CTexturePool* pool = m_Manager ? m_Manager->GetTexturePool() : nullptr;
  m_Texture = pool ? pool->GetTexture(file, poolFlag) : nullptr;
  if (!m_Texture) {
    DebugTrace(" GetTexturePool()からの作成に失敗");
    Release();
    return false;
  }
  return true;
}

void CTalkCgImage::Release() {
  if (m_Texture && !m_IsOwnTexture && m_Manager && m_Manager->GetTexturePool())
    m_Manager->GetTexturePool()->ReleaseTexture(m_Texture);
  m_OwnTexture.Release();
  // With a shared blur this empties the picture for every layer sharing it.
  m_LayerBlur->Release();
  m_Texture = nullptr;
  m_IsOwnTexture = false;
  m_FileName.clear();
}

bool CTalkCgImage::IsCreated() { return m_Texture && m_Texture->IsCreated(); }

void CTalkCgImage::SetPosition(int x, int y) {
  m_PosX = x;
  m_PosY = y;
}

void CTalkCgImage::GetPosition(int* x, int* y) {
  *x = m_PosX;
  *y = m_PosY;
}

void CTalkCgImage::SetScale(float sx, float sy, int cx, int cy) {
  m_ScaleX = sx;
  m_ScaleY = sy;
  m_ScaleCenterX = cx;
  m_ScaleCenterY = cy;
}

void CTalkCgImage::GetScale(float* sx, float* sy, int* center) {
  *sx = m_ScaleX;
  *sy = m_ScaleY;
  center[0] = m_ScaleCenterX;
  center[1] = m_ScaleCenterY;
}

void CTalkCgImage::SetRotate(int angle, int cx, int cy) {
  m_Angle = angle;
  m_RotateCenterX = cx;
  m_RotateCenterY = cy;
}

void CTalkCgImage::GetRotate(int* angle, int* center) {
  *angle = m_Angle;
  center[0] = m_RotateCenterX;
  center[1] = m_RotateCenterY;
}

// Reads 16 floats. An all-zero matrix is accepted here and replaced by the identity in _Placement.
void CTalkCgImage::SetMatrix(const float* matrix) { std::copy(matrix, matrix + 16, m_Matrix); }

void CTalkCgImage::GetMatrix(float* matrix) { std::copy(m_Matrix, m_Matrix + 16, matrix); }

void CTalkCgImage::SetBright(int bright) { m_Bright = std::clamp(bright, 0, 255); }

void CTalkCgImage::SetBlur(int blur) {
  m_Blur = std::clamp(blur, 0, 255);
  // A sharp layer keeps no blurred picture.
  if (m_Blur == 0) m_LayerBlur->Release();
}

void CTalkCgImage::GetImageSize(int* width, int* height) {
  const SIZE size = IsCreated() ? m_Texture->GetSize() : SIZE{0, 0};
  *width = size.cx;
  *height = size.cy;
}

void CTalkCgImage::SetWave(bool on) {
  m_IsWave = on;
  m_WavePhase = 0;
}

void CTalkCgImage::SetOffset(int x, int y) {
  m_OffsetX = x;
  m_OffsetY = y;
}

void CTalkCgImage::GetOffset(int* x, int* y) {
  *x = m_OffsetX;
  *y = m_OffsetY;
}

void CTalkCgImage::BeginInMotion() {
  // Hides first, since EndOutMotion sets the hidden state and would otherwise overwrite the one
  // set next.
  EndOutMotion();
  m_MotionState = GameBase::MOTION_STATE_IN;
  if (m_InMotion) m_InMotion->StartIn();
}

void CTalkCgImage::EndInMotion() {
  m_MotionState = GameBase::MOTION_STATE_SHOW;
  if (m_InMotion) m_InMotion->Show();
  if (m_OutMotion) m_OutMotion->Show();
}

void CTalkCgImage::BeginOutMotion() {
  // Ends any in-motion first, so that the out-motion starts from the fully shown picture.
  EndInMotion();
  m_MotionState = GameBase::MOTION_STATE_OUT;
  if (m_OutMotion) m_OutMotion->StartOut();
}

void CTalkCgImage::EndOutMotion() {
  m_MotionState = GameBase::MOTION_STATE_HIDE;
  if (m_InMotion) m_InMotion->Hide();
  if (m_OutMotion) m_OutMotion->Hide();
}

void CTalkCgImage::Update() {
  if (m_IsWave) {
    // Wrapping, not overflowing, for speeds far beyond a turn (save records can carry any).
    m_WavePhase = int(uint32_t(m_WavePhase) + uint32_t(m_WaveSpeed));
    // One turn is added or taken at most, so -5 becomes 507, while a faster wave can stay out of
    // range; the mask in _DrawWave reduces it then.
    if (m_WavePhase < 0) m_WavePhase += kWavePhaseRange;
    if (m_WavePhase > kWavePhaseRange) m_WavePhase -= kWavePhaseRange;
  }
  if (m_InMotion) m_InMotion->Update();
  if (m_OutMotion) m_OutMotion->Update();
  // The motions have advanced by now, so a finished one changes the state in the same update. A
  // missing motion counts as finished: the layer is shown, or hidden, at the first update.
  if (m_MotionState == GameBase::MOTION_STATE_IN && !(m_InMotion && m_InMotion->IsIn())) EndInMotion();
  if (m_MotionState == GameBase::MOTION_STATE_OUT && !(m_OutMotion && m_OutMotion->IsOut())) EndOutMotion();
  _UpdateSpriteInfoAnime();
}

D3DMATRIX CTalkCgImage::_Translation() {
  const bool shaken = _IsScreenEffect();
  // In 64 bits: save records can put a layer and its shake anywhere in the int range.
  return Translation3(float(int64_t(m_PosX) + (shaken ? m_OffsetX : 0)),
                      float(int64_t(m_PosY) + (shaken ? m_OffsetY : 0)), float(m_PosZ));
}

D3DMATRIX CTalkCgImage::_Placement(float centerScale) {
  const float cx = float(Base::Math::ScaledPlace(m_ScaleCenterX, centerScale));
  const float cy = float(Base::Math::ScaledPlace(m_ScaleCenterY, centerScale));
  // A zero matrix would collapse the picture to a point, so it is replaced for good, and GetMatrix
  // then returns the identity.
  if (IsZeroMatrix(m_Matrix)) std::copy(kIdentityMatrix, kIdentityMatrix + 16, m_Matrix);
  return PlacementMatrix(m_Angle, float(m_RotateCenterX), float(m_RotateCenterY), m_ScaleX, m_ScaleY, cx, cy, m_Matrix,
                         _Translation());
}

GameBase::CMotionTextureBase* CTalkCgImage::_CurrentMotion() {
  if (m_MotionState == GameBase::MOTION_STATE_IN) return m_InMotion;
  if (m_MotionState == GameBase::MOTION_STATE_OUT) return m_OutMotion;
  return nullptr;
}

void CTalkCgImage::_DrawWave(const D3DMATRIX& matrix, D3DCOLOR color) {
  const SIZE size = m_Texture->GetSize();
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  for (int row = 0; row < size.cy; row += kWaveStripRows) {
    // Unsigned arithmetic wraps at a multiple of 512, so the masked angle stays right for negative
    // or huge values. A pitch of 4 moves 8 steps per two-row strip and repeats after 128 rows.
    const unsigned index = unsigned(m_WavePitch) * unsigned(row) + unsigned(m_WavePhase);
    const float shift = float(int(float(Base::Math::CSinTable::Sin(int(index & 511u))) / 65536.0f *
                                  float(m_WaveAmplitude)));
    // The last strip of an odd height stops at the picture's edge.
    const float bottom = float(std::min<LONG>(row + kWaveStripRows, size.cy));
    m_Texture->DrawTransformRect(&matrix, G3D::RECTF{shift, float(row), shift + float(size.cx), bottom},
                                 G3D::RECTF{0.0f, float(row), float(size.cx), bottom}, color);
  }
  SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

void CTalkCgImage::Draw() {
  if (!IsCreated()) return;
  const float k = _ScreenFactor();
  // The picture is scaled by k before the layer transform, so the scale centre is scaled by k too.
  const D3DMATRIX world = _Placement(k);
  const D3DCOLOR color = LayerColor(m_Bright, m_Alpha);
  // The wave path needs a device and screen effects; it uses neither motions, blur nor the draw
  // mode.
  if (m_IsWave && G3D::CD3DDeviceReference::GetDevice() && _IsScreenEffect()) {
    _DrawWave(MatrixProduct(Scaling3(k, k, 0), world), color);
    return;
  }
  _DrawShown(world, color);
}

void CTalkCgImage::_DrawShown(const D3DMATRIX& world, D3DCOLOR color) {
  if (m_MotionState == GameBase::MOTION_STATE_HIDE) return;
  const float k = _ScreenFactor();
  const D3DMATRIX screen = MatrixProduct(Scaling3(k, k, 0), world);
  GameBase::CMotionTextureBase* motion = _CurrentMotion();
  const D3DMATRIX translation = _Translation();
  // When the layer is only moved, the motion and blur branches skip the linear filter.
  const bool translationOnly = GameBase::IsEqualMatrix(&world.m[0][0], &translation.m[0][0]);
  if (motion) {
    if (!translationOnly) SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
    // The motion receives only the alpha byte of the colour.
    motion->SetAlpha(color >> 24);
    motion->DrawTransform(&screen);
    SetCurrentTextureFilter(kPointFilter, kPointFilter);
    return;
  }
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  if (m_Blur > 0 && CanBlur(device)) {
    // A null result falls through to the sharp draw below.
    if (G3D::CD3DTexture* blurred = m_LayerBlur->Blurred(device, m_Texture, m_Blur)) {
      if (!translationOnly) SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
      DrawByMode(blurred, m_DrawMode, MatrixProduct(Scaling3(2, 2, 0), screen), color);
      SetCurrentTextureFilter(kPointFilter, kPointFilter);
      return;
    }
  }
  SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  _DrawSharp(screen, color);
  SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

void CTalkCgImage::_DrawSharp(const D3DMATRIX& screen, D3DCOLOR color) { DrawByMode(m_Texture, m_DrawMode, screen, color); }

std::string CTalkCgImage::SmallFileName(const std::string& file) {
  static const std::string kSmall = "obj\\small\\";
  // The length test keeps substr(6) from throwing. "sys_1\a.bmp" becomes "sys_1\obj\small\a.bmp".
  if (file.compare(0, 4, "sys_") == 0 && file.size() >= 6) return file.substr(0, 6) + kSmall + file.substr(6);
  return kSmall + file;
}

bool CTalkCgImage::DrawSmall() {
  G3D::CTextureMulti small;
  small.SetColorKey(0);
  if (!small.CreateFromFile(SmallFileName(m_FileName), D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) {
    Draw();
    return true;
  }
  // A hidden layer draws nothing yet still reports true.
  const bool shown = m_MotionState != GameBase::MOTION_STATE_HIDE;
  const int index = _ScreenSizeIndex();
  if (shown && index >= 0 && index <= 2) {
    int width = 0, height = 0;
    GetImageSize(&width, &height);
    const SIZE smallSize = small.GetSize();
    // Stretches the thumbnail back to the full picture's size, so the unchanged placement fits:
    // 1280 over 320 gives 4.
    const float rx = float(width) / float(smallSize.cx), ry = float(height) / float(smallSize.cy);
    const float f = _ScreenSizeFactor();
    const D3DMATRIX matrix = Product({Scaling3(f, f, index == 0 ? 1.0f : 0.0f), Scaling3(rx, ry, 1), _Placement(1.0f)});
    SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
    DrawByMode(&small, m_DrawMode, matrix, LayerColor(m_Bright, m_Alpha));
    SetCurrentTextureFilter(kPointFilter, kPointFilter);
  }
  small.Release();
  return true;
}

}  // namespace VostGameSDK4th::GameLibrary
