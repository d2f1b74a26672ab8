/*
 * Draws single frames of the empty transition, the flashes, the cross-fade and the zoom families
 * from a level that runs from 0 to 1023, or to 255 for the fading flash. The moving pictures share
 * one path: the level becomes a progress value, that becomes a matrix about the picture's centre,
 * and the picture is drawn through it with an optional alpha. The flashes read their colours from
 * the global FlushColorData, which must be filled in before they draw. Texture filters and culling
 * are set to fixed values after a moving frame, not to what the caller had.
 */
#include "sdk/graphics3d/transition/Trans3DFade.h"

#include "platform/d3d8/D3DX8.h"
#include "sdk/base/math/Matrix.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DMatrix.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Texture.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// The entry of the 512-step sine table as a float sine.
float SinF(int index) { return Math::GetSinTable16(index); }

// Applies `first` before `then`, so chains of transforms read from left to right.
D3DXMATRIX operator*(const D3DXMATRIX& first, const D3DXMATRIX& then) {
  D3DXMATRIX product;
  Math::MatrixMultiply(&product.m[0][0], &first.m[0][0], &then.m[0][0]);
  return product;
}
// Uniform in the screen's plane.
D3DXMATRIX Scaling(float s) { return Math::Scaling(s, s); }
// `about` applied with the picture's centre as the origin.
D3DXMATRIX AboutCentre(ITexture* picture, const D3DXMATRIX& about) {
  const SIZE size = picture->GetSize();
  const float cx = static_cast<float>(size.cx) / 2, cy = static_cast<float>(size.cy) / 2;
  return Math::Translation(-cx, -cy) * about * Math::Translation(cx, cy);
}

void SetFilters(CD3DDevice* device, D3DTEXTUREFILTERTYPE filter) { device->SetTextureFilter(0, filter, filter); }

// The transform of a picture moving at t (0: not yet moved, 1024: all the way).
D3DXMATRIX MotionAt(PictureMotion motion, int t) {
  // 128 steps of the table are a quarter turn, so the scale eases out: t = 512 gives index 64 and
  // a scale of about 0.71.
  if (motion == PictureMotion::kZoom) return Scaling(SinF(t / 8));
  // The factor is 1/1024, so this zoom grows evenly, unlike the sine-eased one above.
  const float zoom = static_cast<float>(t) * 0.0009765625f;
  const int spin = Math::CSinTable::Sin(t / 8) >> 6;  // sine-eased, up to almost two turns
  if (motion == PictureMotion::kRotateZoom) return SinTableRotationZ(spin) * Scaling(zoom);
  // Both tilts run down to zero as t nears 1024, leaving the picture facing the screen: at t = 512
  // they are 128 and 85 table steps.
  return SinTableRotationX((1024 - t) / 4) * SinTableRotationZ(spin) * SinTableRotationY((1024 - t) / 6) *
         Scaling(zoom);
}

}  // namespace

FlushColorDataRecord FlushColorData;

// Returns true because an empty frame is this transition's proper result.
bool CTrans3DNone::DrawDirect(CD3DDevice*, int) { return true; }

bool CTrans3DFlush::DrawDirect(CD3DDevice* device, int) {
  return device && device->ClearTarget(FlushColorData.Color);
}

bool CTrans3DFlushFade::DrawDirect(CD3DDevice* device, int level) {
  if (!device) return false;
  // Only the level's low byte reaches the alpha; the fade transition never passes 255.
  FlushColorData.FadeColor = (static_cast<uint32_t>(level) << 24) | ((FlushColorData.Red & 0xFFu) << 16) |
                             ((FlushColorData.Green & 0xFFu) << 8) | (FlushColorData.Blue & 0xFFu);
  const SIZE screen = device->GetScreenSize();
  return DrawFillRect(device, FlushColorData.FadeColor,
                      RECTF{0.0f, 0.0f, static_cast<float>(screen.cx), static_cast<float>(screen.cy)});
}

bool CTrans3DFade::DrawOld(CD3DDevice* device, ITexture* oldImage, int level) {
  if (!device || !oldImage) return false;
  if (level < 1) return oldImage->Draw(0.0f, 0.0f, kOpaqueWhite);
  // The old picture has gone, so the new scene below is left untouched.
  if (level > 1022) return true;
  return oldImage->Draw(0.0f, 0.0f, WhiteWithAlpha(255 - (level >> 2)));
}

bool DrawPictureMotion(CD3DDevice* device, ITexture* picture, int level, bool appears, PictureMotion motion,
                       bool fades) {
  if (!device || !picture) return false;
  // Past either end the picture shows whole or not at all.
  if (level < 1) return appears || picture->Draw(0.0f, 0.0f, kOpaqueWhite);
  if (level > 1022) return !appears || picture->Draw(0.0f, 0.0f, kOpaqueWhite);
  // A vanishing picture plays the motion backwards: level 256 gives t = 768, and with fading an
  // alpha of 255 - 64 = 191.
  const int t = appears ? level : 1024 - level;
  const D3DCOLOR color = !fades ? kOpaqueWhite : WhiteWithAlpha(appears ? level >> 2 : 255 - (level >> 2));
  const bool tumbles = motion == PictureMotion::kTumbleZoom;
  if (tumbles) {
    // The tumbling quad shows its back.
    device->SetRenderState(D3DCULL_NONE);
    // With depth off, no part of the tilted quad can be hidden by depth values already in the
    // buffer.
    device->EnableZBuffer(false, false);
  }
  SetFilters(device, motion == PictureMotion::kZoom ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  const D3DXMATRIX transform = AboutCentre(picture, MotionAt(motion, t));
  picture->DrawTransform(&transform, 0.0f, 0.0f, color);
  SetFilters(device, D3DTEXF_POINT);
  if (tumbles) {
    // Counter-clockwise culling is Direct3D's default; the state before the call is not
    // remembered.
    device->SetRenderState(D3DCULL_CCW);
    device->EnableZBuffer(false, false);
  }
  return true;
}

bool CTrans3DZoom3::DrawBoth(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level) {
  if (!device || !oldImage || !newImage) return false;
  if (level < 1) return oldImage->Draw(0.0f, 0.0f, kOpaqueWhite);
  if (level > 1022) return newImage->Draw(0.0f, 0.0f, kOpaqueWhite);
  const float oldScale = 1.0f + 0.5f * SinF(level / 8);                 // 1 up to almost 1.5
  // Adding 128 steps turns the sine into a cosine. At level 512 the index is 192, giving a scale
  // of about 1.15 while the old picture stands at about 1.35.
  const float newScale = 1.5f - 0.5f * SinF((1024 - level) / 8 + 128);  // about 1.49 down to 1
  SetFilters(device, D3DTEXF_LINEAR);
  // Both matrices take their centre from the new picture, so the two pictures need to be of equal
  // size to zoom about the same point.
  const D3DXMATRIX oldTransform = AboutCentre(newImage, Scaling(oldScale));
  const D3DXMATRIX newTransform = AboutCentre(newImage, Scaling(newScale));
  oldImage->DrawTransform(&oldTransform, 0.0f, 0.0f, kOpaqueWhite);
  // Drawn second, since its alpha blends it over the old picture.
  newImage->DrawTransform(&newTransform, 0.0f, 0.0f, WhiteWithAlpha(level >> 2));
  SetFilters(device, D3DTEXF_POINT);
  return true;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
