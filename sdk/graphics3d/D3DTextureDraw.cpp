// The quad draws of a texture: the shared forms behind the fourteen forms of each stem, the
// stems' primitive, and the untextured fill and inversion.
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DX8.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceValidityScope.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DTextureLock.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// Draws a texture as a quad, and fills or inverts plain rectangles, with pre-transformed vertices.
// Each shared form reduces its arguments to four corners in _Rect or, with a matrix,
// _TransformRectCenter. Those hand the strip to _StemPrimitive, which goes through the stem's
// virtual primitive to _Primitive, where states are set, the quad drawn and some states put back.
// A CD3DTextureDrawRun open on the thread, found through t_run, takes over matching draws so that
// their states are set once. Anything else drawn must first call BeforeOtherDraw, or the run would
// believe its states still stand.
struct BlendFactors {
  D3DBLEND source, destination;
};

// The factors give s*a + d*(1-a) for kAlpha, s*s + d for kAdd and s*a alone for kCopy, so a copied
// texel of alpha 0 writes black. kSub shares the additive pair because _Primitive inverts the
// screen before and after it: 1 - ((1-d) + s*s) is d - s*s. With d 0.75 and s 0.5 that runs 0.25,
// 0.5, 0.5.
BlendFactors StemFactors(DrawStem stem) {
  switch (stem) {
    case DrawStem::kAlpha: return {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
    case DrawStem::kAdd:
    case DrawStem::kSub: return {D3DBLEND_SRCCOLOR, D3DBLEND_ONE};
    case DrawStem::kCopy: return {D3DBLEND_SRCALPHA, D3DBLEND_ZERO};
  }
  return {D3DBLEND_ONE, D3DBLEND_ZERO};
}

// Texture coordinates of a source rectangle: image texels over the power-of-two size.
void SetTexCoords(DRAW_VERTEX* quad, const RECTF& src, SIZE texture) {
  // An image 100 texels wide in a level 128 wide ends at u = 100/128 = 0.78125, so the padding
  // beyond it stays out of the quad.
  const float uL = src.left / float(texture.cx), uR = src.right / float(texture.cx);
  const float vT = src.top / float(texture.cy), vB = src.bottom / float(texture.cy);
  // Top left, top right, bottom left, bottom right: callers must lay out their corner positions in
  // this same strip order.
  quad[0].u = uL, quad[0].v = vT;
  quad[1].u = uR, quad[1].v = vT;
  quad[2].u = uL, quad[2].v = vB;
  quad[3].u = uR, quad[3].v = vB;
}

bool FillQuad(CD3DDevice* device, D3DCOLOR color, const RECTF& rect, BlendFactors factors) {
  if (!device) return false;
  CD3DDeviceValidityScope valid(device);
  // The fill sets its own vertex format and blending, and must not be drawn with a run's texture
  // still bound.
  CD3DTextureDrawRun::BeforeOtherDraw();
  // Direct3D 8 puts pixel centres at whole coordinates, so the half-pixel shift makes a rectangle
  // from 0 to 10 span -0.5 to 9.5 and cover exactly pixels 0 to 9.
  const float l = rect.left - 0.5f, t = rect.top - 0.5f, r = rect.right - 0.5f, b = rect.bottom - 0.5f;
  const COLOR_VERTEX quad[4] = {{l, t, 0, 1, color}, {r, t, 0, 1, color}, {l, b, 0, 1, color}, {r, b, 0, 1, color}};
  device->SetVertexShader(kColorVertexFvf);
  device->EnableAlphaBlend(true);
  // The strip winds clockwise on screen, so a rectangle whose left and right are swapped is culled
  // and nothing appears. Textured quads turn culling off instead.
  device->SetRenderState(D3DCULL_CCW);
  device->SetAlphaBlendMode(factors.source, factors.destination);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(COLOR_VERTEX));
  device->SetRenderState(D3DCULL_CCW);
  device->SetVertexShader(0);
  return true;
}

// What a textured draw of the stem and format sets besides its texture.
void SetStemStates(CD3DDevice* device, DrawStem stem, DWORD fvf) {
  device->SetVertexShader(fvf);
  device->EnableAlphaBlend(true);
  // Clamping keeps filtering at the level's edge from blending in texels of the opposite side.
  device->SetTextureAddressMode(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
  // A mirrored destination, or a matrix that turns the quad over, must still show.
  device->SetRenderState(D3DCULL_NONE);
  const BlendFactors factors = StemFactors(stem);
  device->SetAlphaBlendMode(factors.source, factors.destination);
  device->SetTextureColorBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE);
  device->SetTextureAlphaBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
}

// What a textured draw puts back once drawn.
void PutBackStemStates(CD3DDevice* device) {
  // Blend factors, address mode and stage operations stay as the draw left them; later drawing
  // code has to set its own.
  device->SetRenderState(D3DCULL_CCW);
  device->SetVertexShader(0);
  device->SetTexture(0, nullptr);
}

// The Direct3D device's own lock held across a draw's run of calls, which then take it again at
// the cost of a count each.
class DirectDeviceHold {
 public:
  // A null device is accepted: both the hold and the release are then skipped.
  explicit DirectDeviceHold(IDirect3DDevice8* device) : m_Device(device) {
    if (m_Device) VostD3D8HoldDevice(m_Device);
  }
  ~DirectDeviceHold() {
    if (m_Device) VostD3D8LetGoDevice(m_Device);
  }
  // A copy would let go of the device twice for one hold.
  DirectDeviceHold(const DirectDeviceHold&) = delete;
  DirectDeviceHold& operator=(const DirectDeviceHold&) = delete;

 private:
  IDirect3DDevice8* m_Device;
};

// The innermost run open on this thread; runs of other threads are not seen here.
thread_local CD3DTextureDrawRun* t_run = nullptr;

}  // namespace

CD3DTextureDrawRun::CD3DTextureDrawRun(DrawStem stem, DWORD fvf)
    : m_Device(CD3DDeviceReference::GetDevice()), m_Stem(stem), m_Fvf(fvf), m_Outer(t_run) {
  // Without a device the run still becomes the current one but never matches a draw, since
  // _Primitive refuses a null device before it asks for a run.
  if (m_Device) m_Valid.emplace(m_Device);
  t_run = this;
}

CD3DTextureDrawRun::~CD3DTextureDrawRun() {
  // This acts on t_run, so it must come before the outer run is made current again. The device
  // lock is the first member and so is released last, after the states are back.
  BeforeOtherDraw();
  t_run = m_Outer;
}

CD3DTextureDrawRun* CD3DTextureDrawRun::_For(CD3DDevice* device, DrawStem stem, DWORD fvf) {
  // The inverting stem draws around its quad.
  CD3DTextureDrawRun* run = t_run;
  // kSub never joins a run, because its two inversion fills replace the states around every quad.
  if (!run || run->m_Device != device || run->m_Stem != stem || run->m_Fvf != fvf || stem == DrawStem::kSub)
    return nullptr;
  return run;
}

void CD3DTextureDrawRun::BeforeOtherDraw() {
  CD3DTextureDrawRun* run = t_run;
  if (!run || !run->m_StatesSet) return;
  CD3DDeviceValidityScope valid(run->m_Device);
  PutBackStemStates(run->m_Device);
  // The next _Draw sees the flag down and sets both the states and the texture again.
  run->m_StatesSet = false;
}

void CD3DTextureDrawRun::_Draw(ID3DTexture* texture, D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                               UINT stride) {
  if (!m_StatesSet) {
    SetStemStates(m_Device, m_Stem, m_Fvf);
    m_StatesSet = true;
    // Putting the states back unbound the texture, so even the same one has to be bound again. Ten
    // quads of one texture in an undisturbed run cost one state set-up, one SetTexture and ten
    // draws.
    m_Texture = nullptr;
  }
  if (m_Texture != texture) {
    m_Device->SetTexture(0, texture);
    m_Texture = texture;
  }
  m_Device->DrawPrimitiveUP(type, count, vertices, stride);
}

bool DrawFillRect(CD3DDevice* device, D3DCOLOR color, RECTF rect) {
  return FillQuad(device, color, rect, {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
}

bool _InvertRect(CD3DDevice* device, RECTF rect) {
  // White times the factor 1-d, with the destination dropped, leaves 1-d: 0.25 becomes 0.75, and a
  // second pass restores it.
  if (!FillQuad(device, 0xFFFFFFFF, rect, {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO})) return false;
  // Blending stays enabled, and one/zero makes it a plain overwrite instead of leaving the
  // inverting factors behind.
  device->SetAlphaBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
  return true;
}

D3DVECTOR* Vector3TransformPoint(const D3DMATRIX* matrix, D3DVECTOR* point, D3DVECTOR* out) {
  // The input is copied first, so point and out may be the same vector.
  D3DXVECTOR3 in(point->x, point->y, point->z), transformed;
  D3DXMATRIX m(*matrix);
  D3DXVec3TransformCoord(&transformed, &in, &m);
  *point = transformed;
  *out = transformed;
  return out;
}

RECTF CD3DTexture::_ImageRect() {
  const SIZE size = GetSize();
  return RECTF{0.0f, 0.0f, float(size.cx), float(size.cy)};
}

bool CD3DTexture::_Src(DrawStem stem, float x, float y, const RECTF& src, D3DCOLOR color) {
  // Drawn at scale 1: a source from 10 to 42 at x = 100 covers 100 to 132.
  const RECTF dst{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
  return _Rect(stem, dst, src, color);
}

bool CD3DTexture::_Rect(DrawStem stem, const RECTF& dst, const RECTF& src, D3DCOLOR color) {
  // Held from the check to the end of the draw, so that a thread honouring the lock cannot release
  // or refill the texture in between.
  CD3DTextureLock lock(&m_CriticalSection);
  if (!IsCreated()) return false;
  const float l = dst.left - 0.5f, t = dst.top - 0.5f, r = dst.right - 0.5f, b = dst.bottom - 0.5f;
  DRAW_VERTEX quad[4] = {{l, t, 0, 1, color, 0, 0}, {r, t, 0, 1, color, 0, 0}, {l, b, 0, 1, color, 0, 0},
                         {r, b, 0, 1, color, 0, 0}};
  SetTexCoords(quad, src, GetTextureSize());
  return _StemPrimitive(stem, quad);
}

bool DrawInClipViewport(CD3DDevice* device, const RECT& clip, const std::function<bool()>& draw) {
  CD3DViewport kept;
  device->GetViewport(&kept);
  CD3DViewport viewport = kept;
  // The viewport fields are unsigned, so the clip needs a non-negative left and top, and a right
  // and bottom no smaller than them: -1 would become 4294967295.
  viewport.X = DWORD(clip.left);
  viewport.Y = DWORD(clip.top);
  viewport.Width = DWORD(clip.right - clip.left);
  viewport.Height = DWORD(clip.bottom - clip.top);
  device->SetViewport(&viewport);
  const bool drawn = draw();
  device->SetViewport(&kept);
  return drawn;
}

template <class Drawing>
bool CD3DTexture::_InClipViewport(const RECT& clip, Drawing draw) {
  // The draw inside enters this lock again on the same thread. The device is checked here because
  // DrawInClipViewport uses it unchecked.
  CD3DTextureLock lock(&m_CriticalSection);
  CD3DDevice* device = GetDevice();
  if (!IsCreated() || !device) return false;
  return DrawInClipViewport(device, clip, draw);
}

bool CD3DTexture::_SrcClip(DrawStem stem, float x, float y, const RECTF& src, const RECT& clip, D3DCOLOR color) {
  return _InClipViewport(clip, [&] { return _Src(stem, x, y, src, color); });
}

bool CD3DTexture::_RectClip(DrawStem stem, const RECTF& dst, const RECTF& src, const RECT& clip, D3DCOLOR color) {
  return _InClipViewport(clip, [&] { return _Rect(stem, dst, src, color); });
}

bool CD3DTexture::_TransformSrc(DrawStem stem, const D3DMATRIX* matrix, float x, float y, const RECTF& src,
                                D3DCOLOR color) {
  const SIZE size = GetSize();
  // The centre is that of the whole image, not of src, and x and y do not shift it: a 100 by 60
  // image gives (50, 30).
  return _TransformSrcCenter(stem, matrix, x, y, src, color, size.cx * 0.5f, size.cy * 0.5f);
}

bool CD3DTexture::_TransformSrcClip(DrawStem stem, const D3DMATRIX* matrix, float x, float y, const RECTF& src,
                                    const RECT& clip, D3DCOLOR color) {
  return _InClipViewport(clip, [&] { return _TransformSrc(stem, matrix, x, y, src, color); });
}

bool CD3DTexture::_TransformSrcCenter(DrawStem stem, const D3DMATRIX* matrix, float x, float y, const RECTF& src,
                                      D3DCOLOR color, float centerX, float centerY) {
  const RECTF dst{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
  return _TransformRectCenter(stem, matrix, dst, src, color, centerX, centerY);
}

bool CD3DTexture::_TransformRect(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src,
                                 D3DCOLOR color) {
  const SIZE size = GetSize();
  return _TransformRectCenter(stem, matrix, dst, src, color, size.cx * 0.5f, size.cy * 0.5f);
}

bool CD3DTexture::_TransformRectClip(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src,
                                     const RECT& clip, D3DCOLOR color) {
  const SIZE size = GetSize();
  return _InClipViewport(
      clip, [&] { return _TransformRectCenter(stem, matrix, dst, src, color, size.cx * 0.5f, size.cy * 0.5f); });
}

bool CD3DTexture::_TransformRectCenter(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src,
                                       D3DCOLOR color, float centerX, float centerY) {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!IsCreated()) return false;
  // The viewing distance grows with the centre: (50, 30) puts the eye 350 away. A centre of (0, 0)
  // puts it at 0, and a flat quad then fails the test below.
  const float eye = 7.0f * std::max(centerX, centerY);
  D3DVECTOR center{centerX, centerY, 0.0f}, centerOut;
  Vector3TransformPoint(matrix, &center, &centerOut);
  const D3DVECTOR corners[4] = {{dst.left, dst.top, 0}, {dst.right, dst.top, 0}, {dst.left, dst.bottom, 0},
                                {dst.right, dst.bottom, 0}};
  DRAW_VERTEX quad[4] = {};
  D3DXMATRIX m(*matrix);
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 corner(corners[i].x, corners[i].y, corners[i].z), moved;
    D3DXVec3TransformCoord(&moved, &corner, &m);
    // A corner at or behind the eye has no picture: nothing is drawn.
    if (eye + moved.z <= 0.0f) return false;
    // Corners shrink towards the transformed centre with depth. With the eye at 350 and z = 50, s
    // is 0.875, and a corner 40 pixels from the centre lands at 35. At z = 0, s is 1 and the
    // corner stays put. Passing s as the reciprocal w keeps the texture perspective-correct across
    // the quad.
    const float s = eye / (eye + moved.z);
    quad[i] = DRAW_VERTEX{centerOut.x + (moved.x - centerOut.x) * s - 0.5f,
                          centerOut.y + (moved.y - centerOut.y) * s - 0.5f, 1.0f / s, s, color, 0, 0};
  }
  SetTexCoords(quad, src, GetTextureSize());
  return _StemPrimitive(stem, quad);
}

bool CD3DTexture::_StemPrimitive(DrawStem stem, const DRAW_VERTEX* vertices) {
  constexpr UINT kStride = sizeof(DRAW_VERTEX);
  switch (stem) {
    case DrawStem::kAlpha: return DrawPrimitive(vertices, kStride, kDrawVertexFvf, D3DPT_TRIANGLESTRIP, 2);
    case DrawStem::kAdd: return DrawAddPrimitive(vertices, kStride, kDrawVertexFvf, D3DPT_TRIANGLESTRIP, 2);
    case DrawStem::kSub: return DrawSubPrimitive(vertices, kStride, kDrawVertexFvf, D3DPT_TRIANGLESTRIP, 2);
    case DrawStem::kCopy: return DrawCopyPrimitive(vertices, kStride, kDrawVertexFvf, D3DPT_TRIANGLESTRIP, 2);
  }
  return false;
}

bool CD3DTexture::_Primitive(DrawStem stem, const void* vertices, UINT stride, DWORD fvf, D3DPRIMITIVETYPE type,
                             UINT count) {
  CD3DTextureLock lock(&m_CriticalSection);
  CD3DDevice* device = GetDevice();
  if (!IsCreated() || !device) return false;
  // A run holds the device's lock and its validity answer already.
  if (CD3DTextureDrawRun* run = CD3DTextureDrawRun::_For(device, stem, fvf)) {
    run->_Draw(this, type, count, vertices, stride);
    return true;
  }
  // The device's lock once for the whole draw: each setter below enters it again, which costs its
  // holder a count instead of a lock.
  Thread::CCriticalLock deviceLock(device->GetCriticalSection());
  // Every Direct3D call below is the validity test, a state, the draw or a put-back: none waits
  // for another thread.
  DirectDeviceHold hold(device->GetDirect3DDevice());
  CD3DDeviceValidityScope valid(device);
  // Has to precede SetTexture, since putting a run's states back unbinds the texture.
  CD3DTextureDrawRun::BeforeOtherDraw();
  const SIZE screen = device->GetScreenSize();
  const RECTF screenRect{0, 0, float(screen.cx), float(screen.cy)};
  // The whole screen is inverted, not just the quad; pixels the quad misses are inverted twice and
  // return to their old values. Under a clip, the viewport confines both passes.
  if (stem == DrawStem::kSub) _InvertRect(device, screenRect);
  device->SetTexture(0, this);
  SetStemStates(device, stem, fvf);
  device->DrawPrimitiveUP(type, count, vertices, stride);
  // Comes before the second inversion, so that the fill is drawn with no texture bound.
  PutBackStemStates(device);
  if (stem == DrawStem::kSub) _InvertRect(device, screenRect);
  // True means the calls were issued; the result of the draw itself is not examined.
  return true;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
