/*
 * Cuts one image into equal side-by-side frames, each a still-image layer of its own, and plays
 * them in a loop. Create loads the image and fills the frames, Restore refills them from the same
 * file, Update picks the current frame and Draw shows it, by a hard cut or by cross-fading from
 * the frame before. The attribute setters here go to every frame and the getters read the first,
 * so the frames stay alike; attributes set before Create reach no frame, and Create builds new
 * ones. The shake offset is the exception: it is kept here and handed over at drawing.
 */
#include "sdk/gamelibrary/cg/TalkCgImageAnime.h"

#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SaturatedInt.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/gamelibrary/cg/PoolTexture.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DMatrix.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"

#include <algorithm>
#include <memory>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;

namespace {

using GameBase::kLinearFilter;
using GameBase::kPointFilter;

// The render target, its depth surface and the viewport, put back at the end of the scope.
class KeptTarget {
 public:
  explicit KeptTarget(G3D::CD3DDevice* device) : m_Device(device) {
    m_Target.Attach(device->GetRenderTargetSurface());
    m_Depth.Attach(device->GetRenderZBufferSurface());
    device->GetViewport(&m_Viewport);
  }
  ~KeptTarget() {
    if (m_Depth.IsCreated())
      m_Device->SetRenderTargetAndZBuffer(&m_Target, &m_Depth);
    else
      m_Device->SetRenderTarget(&m_Target);
    // Last, because setting a Direct3D render target resets the viewport.
    m_Device->SetViewport(&m_Viewport);
  }
  KeptTarget(const KeptTarget&) = delete;
  KeptTarget& operator=(const KeptTarget&) = delete;
  G3D::CD3DSurface& Target() { return m_Target; }
  bool IsValid() { return m_Target.IsCreated(); }

 private:
  G3D::CD3DDevice* m_Device;
  G3D::CD3DSurface m_Target;
  G3D::CD3DSurface m_Depth;
  G3D::CD3DViewport m_Viewport;
};

// What the target holds under the rectangle at (x, y), clipped to the target; the rest stays clear.
void CopyBeneath(G3D::CD3DTexture* texture, G3D::CD3DSurface& target, int x, int y) {
  const SIZE size = texture->GetSize(), targetSize = target.GetSize();
  texture->Clear();
  // A 100-pixel-wide texture at x = -30 gives left 0 and right 70: 70 columns, copied to column 30
  // of the texture. The 64-bit sums keep a place near the int limit from overflowing, and a
  // rectangle wholly outside copies nothing.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = int(std::min<int64_t>(int64_t(x) + size.cx, targetSize.cx));
  const int bottom = int(std::min<int64_t>(int64_t(y) + size.cy, targetSize.cy));
  if (left < right && top < bottom) texture->CopyFromD3DSurface(&target, left - x, top - y, left, top, right - left, bottom - top);
}

// The frame drawn at (0, 0) into the texture.
bool RenderInto(G3D::CD3DDevice* device, G3D::CD3DTexture* texture, CTalkCgImage* frame) {
  if (!texture->BeginSurface()) return false;
  const bool set = device->SetRenderTarget(texture->GetD3DSurface());
  texture->EndSurface();
  if (!set) return false;
  const SIZE size = texture->GetSize();
  G3D::CD3DViewport viewport;
  viewport.Width = DWORD(size.cx);
  viewport.Height = DWORD(size.cy);
  device->SetViewport(&viewport);
  // The position is cleared for the draw and put back after it, so the frame's place on the screen
  // does not shift it inside the texture. The caller has already cleared the offset, which would
  // shift it too.
  int x = 0, y = 0;
  frame->GetPosition(&x, &y);
  frame->SetPosition(0, 0);
  frame->Draw();
  frame->SetPosition(x, y);
  return true;
}

}  // namespace

CTalkCgImageAnime::~CTalkCgImageAnime() {
  Release();
  ClearSpriteInfoAnime();
}

template <class Act>
void CTalkCgImageAnime::_ForEachFrame(Act act) {
  for (const auto& frame : m_Frames) act(*frame);
}

bool CTalkCgImageAnime::Create(const std::string& file, int frames, bool crossFade) {
  if (frames == 0) frames = 1;
  Release();
  G3D::CTextureMulti image;
  if (!image.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true)) return false;
  const SIZE size = image.GetSize();
  // Frames less than a pixel wide (or a negative count) would draw nothing: refused.
  if (frames < 0 || size.cx / frames == 0) return false;
  for (int i = 0; i < frames; ++i) {
    auto& frame = m_Frames.emplace_back(std::make_unique<CTalkCgImage>());
    frame->m_Config = m_Config;
    frame->m_Manager = m_Manager;
    frame->ShareLayerBlur(&m_LayerBlur);
    if (!frame->Create(size.cx / frames, size.cy)) break;
  }
  // _FillFrames divides by m_FrameCount, so the count is set before the call.
  m_FrameCount = frames;
  if (int(m_Frames.size()) != frames || !_FillFrames(image)) {
    Release();
    return false;
  }
  m_FileName = file;
  m_CrossFade = crossFade;
  m_CurrentFrame = 0;
  m_FrameCounter.Set(0, 255, 1);
  return true;
}

bool CTalkCgImageAnime::_FillFrames(G3D::ITexture& image) {
  const SIZE size = image.GetSize();
  // The division drops leftover columns: 100 pixels in 3 frames give 33 each and the last column
  // is unused. Frame 2 then starts at column 66.
  const int width = int(size.cx) / m_FrameCount;
  bool filled = true;
  for (int i = 0; i < m_FrameCount; ++i) {
    G3D::ITexture* texture = m_Frames[size_t(i)]->GetTexture();
    filled = filled && texture->Fill(0) && texture->CopyFromTexture(&image, 0, 0, i * width, 0, width, int(size.cy));
  }
  return filled;
}

void CTalkCgImageAnime::Release() {
  // Each frame's destructor releases the shared blurred picture, so the frames must go while
  // m_LayerBlur is alive; calling this from the destructor ensures it.
  m_Frames.clear();
  m_FileName.clear();
  m_FrameCount = 0;
  m_CrossFade = false;
  m_CurrentFrame = 0;
}

void CTalkCgImageAnime::Restore() {
  G3D::CTextureMulti image;
  if (IsCreated() && image.CreateFromFile(m_FileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true)) _FillFrames(image);
}

void CTalkCgImageAnime::Update() {
  // All frames advance, not just the shown one, so their motions stay in step when the frame
  // changes.
  _ForEachFrame([](CTalkCgImage& frame) { frame.Update(); });
  if (IsCreated()) {
    if (m_Speed <= 1) {
      // The counter's value is also the cross-fade's opacity. When it ends, the shown frame
      // becomes the previous one and the counter returns to 0, so the new frame starts out
      // transparent.
      m_FrameCounter.Increment();
      if (m_FrameCounter.IsEnd()) {
        m_CurrentFrame = (m_CurrentFrame + 1) % m_FrameCount;
        m_FrameCounter.Set(0, 255, m_Speed);
      }
    } else {
      // Faster speeds skip frames: from frame 2 of 4, speed 3 gives 5 % 4 = 1. The sum is 64-bit
      // so a large speed cannot overflow it.
      m_CurrentFrame = int((int64_t(m_CurrentFrame) + m_Speed) % m_FrameCount);
    }
  }
  _UpdateSpriteInfoAnime();
}

void CTalkCgImageAnime::Draw() {
  if (!IsCreated()) return;
  // Without screen effects the animation stands still on its first frame.
  CTalkCgImage* shown = _IsScreenEffect() ? m_Frames[size_t(m_CurrentFrame)].get() : _First();
  // Above speed 1 the counter is not running, so there is no fade to show.
  if (_IsScreenEffect() && m_CrossFade && m_Speed <= 1 && G3D::CD3DDeviceReference::GetDevice()) return _DrawCrossFade();
  shown->SetOffset(m_OffsetX, m_OffsetY);
  shown->Draw();
}

void CTalkCgImageAnime::_DrawCrossFade() {
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  // Frame 0 follows the last one; with a single frame both are the same.
  CTalkCgImage* previous = m_Frames[size_t(m_CurrentFrame == 0 ? m_FrameCount - 1 : m_CurrentFrame - 1)].get();
  CTalkCgImage* current = m_Frames[size_t(m_CurrentFrame)].get();
  struct Placed {
    CTalkCgImage* frame;
    int x, y;
  } placed[2] = {{previous, 0, 0}, {current, 0, 0}};
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  // Declared outside the inner scope, so the old target is back before the textures are drawn or
  // returned to the pool.
  std::unique_ptr<CPoolTexture> textures[2];
  {
    KeptTarget kept(device);
    if (!kept.IsValid()) return;
    D3DSURFACE_DESC desc{};
    kept.Target().GetDesc(&desc);
    format = desc.Format;
    for (int i = 0; i < 2; ++i) {
      Placed& p = placed[i];
      // The offset goes into the placed position below; left on the frame it would shift the
      // picture inside the texture.
      p.frame->SetOffset(0, 0);
      p.frame->GetPosition(&p.x, &p.y);
      p.x = Base::Math::SaturatedInt(int64_t(p.x) + m_OffsetX);  // a record's place can be any int
      p.y = Base::Math::SaturatedInt(int64_t(p.y) + m_OffsetY);
      textures[i] = std::make_unique<CPoolTexture>(device, format, p.frame->GetTexture()->GetSize());
      if (!textures[i]->Get()) return;
      // Both copies come from the untouched screen target, because rendering goes to the textures.
      // Each frame is thus blended with its background first, and the fade mixes two finished
      // pictures.
      CopyBeneath(textures[i]->Get(), kept.Target(), p.x, p.y);
      if (!RenderInto(device, textures[i]->Get(), p.frame)) return;
    }
  }
  // Opacity goes into the top byte: 128 gives 0x80FFFFFF. At 0 only the previous frame shows.
  const D3DCOLOR fade = D3DCOLOR(m_FrameCounter.GetValue()) << 24 | 0xFFFFFF;
  (*textures[0])->Draw(float(placed[0].x), float(placed[0].y), 0xFFFFFFFF);
  (*textures[1])->Draw(float(placed[1].x), float(placed[1].y), fade);
}

bool CTalkCgImageAnime::DrawSmall() {
  G3D::CTextureMulti small;
  small.SetColorKey(0);
  if (!IsCreated() || !small.CreateFromFile("obj\\small\\" + m_FileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) {
    Draw();
    return true;
  }
  // The thumbnail is a strip like the full image; cell (0, 0) is its first frame.
  GameBase::CDivideTexture cells(&small, m_FrameCount, 1);
  int cell[2] = {};
  cells.GetCellSize(cell);
  int width = 0, height = 0;
  GetImageSize(&width, &height);
  CTalkCgImage* first = _First();
  first->SetOffset(m_OffsetX, m_OffsetY);
  D3DMATRIX scaling;
  // Stretches a cell to the frame's size, 640 over 160 giving 4; the lower bound of 1 keeps an
  // empty cell from dividing by zero.
  G3D::MatrixScaling(&scaling, float(width) / float(std::max(cell[0], 1)), float(height) / float(std::max(cell[1], 1)), 1);
  // At the screen's size, as a still layer's thumbnail.
  const float f = _ScreenSizeFactor();
  const D3DMATRIX matrix = Product({Scaling3(f, f, 1.0f), scaling, first->GetPlacement()});
  const D3DCOLOR color = D3DCOLOR(first->GetBright()) << 24 | 0xFFFFFF;
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  switch (first->GetDrawMode()) {
    case 0: cells.DrawTransform(matrix, 0, 0, color, 0, 0); break;
    case 1: cells.DrawTransform2(matrix, 0, 0, color, 0, 0); break;
    case 2: cells.DrawTransform3(matrix, 0, 0, color, 0, 0); break;
    default: break;
  }
  GameBase::SetCurrentTextureFilter(kPointFilter, kPointFilter);
  small.Release();
  return true;
}

// --- attributes: set on every frame, read from the first ---------------------------------

void CTalkCgImageAnime::SetPosition(int x, int y) {
  _ForEachFrame([&](CTalkCgImage& f) { f.SetPosition(x, y); });
}
void CTalkCgImageAnime::SetScale(float sx, float sy, int cx, int cy) {
  _ForEachFrame([&](CTalkCgImage& f) { f.SetScale(sx, sy, cx, cy); });
}
void CTalkCgImageAnime::SetRotate(int angle, int cx, int cy) {
  _ForEachFrame([&](CTalkCgImage& f) { f.SetRotate(angle, cx, cy); });
}
void CTalkCgImageAnime::SetMatrix(const float* matrix) {
  _ForEachFrame([&](CTalkCgImage& f) { f.SetMatrix(matrix); });
}
void CTalkCgImageAnime::SetBright(int bright) {
  _ForEachFrame([&](CTalkCgImage& f) { f.SetBright(bright); });
}
void CTalkCgImageAnime::SetBlur(int blur) {
  _ForEachFrame([&](CTalkCgImage& f) { f.SetBlur(blur); });
}
void CTalkCgImageAnime::SetDrawMode(int mode) {
  _ForEachFrame([&](CTalkCgImage& f) { f.SetDrawMode(mode); });
}
void CTalkCgImageAnime::SetInMotion(int kind, int frames) {
  _ForEachFrame([&](CTalkCgImage& f) { f.SetInMotion(kind, frames); });
}
void CTalkCgImageAnime::SetOutMotion(int kind, int frames) {
  _ForEachFrame([&](CTalkCgImage& f) { f.SetOutMotion(kind, frames); });
}
void CTalkCgImageAnime::BeginInMotion() {
  // All frames change state together, so whichever is shown next is in the same motion.
  _ForEachFrame([](CTalkCgImage& f) { f.BeginInMotion(); });
}
void CTalkCgImageAnime::EndInMotion() {
  _ForEachFrame([](CTalkCgImage& f) { f.EndInMotion(); });
}
void CTalkCgImageAnime::BeginOutMotion() {
  _ForEachFrame([](CTalkCgImage& f) { f.BeginOutMotion(); });
}
void CTalkCgImageAnime::EndOutMotion() {
  _ForEachFrame([](CTalkCgImage& f) { f.EndOutMotion(); });
}

void CTalkCgImageAnime::GetPosition(int* x, int* y) {
  if (CTalkCgImage* first = _First()) return first->GetPosition(x, y);
  ITalkCgImageTaskBase::GetPosition(x, y);
}
void CTalkCgImageAnime::GetScale(float* sx, float* sy, int* center) {
  // With no frames the outputs stay as the caller left them.
  if (CTalkCgImage* first = _First()) first->GetScale(sx, sy, center);
}
void CTalkCgImageAnime::GetRotate(int* angle, int* center) {
  if (CTalkCgImage* first = _First()) first->GetRotate(angle, center);
}
void CTalkCgImageAnime::GetMatrix(float* matrix) {
  if (CTalkCgImage* first = _First()) return first->GetMatrix(matrix);
  ITalkCgImageTaskBase::GetMatrix(matrix);
}
int CTalkCgImageAnime::GetBright() { return _First() ? _First()->GetBright() : 0; }
int CTalkCgImageAnime::GetBlur() { return _First() ? _First()->GetBlur() : 0; }
int CTalkCgImageAnime::GetDrawMode() { return _First() ? _First()->GetDrawMode() : 0; }
void CTalkCgImageAnime::GetImageSize(int* width, int* height) {
  if (CTalkCgImage* first = _First()) return first->GetImageSize(width, height);
  ITalkCgImageTaskBase::GetImageSize(width, height);
}

void CTalkCgImageAnime::SetOffset(int x, int y) {
  m_OffsetX = x;
  m_OffsetY = y;
}
void CTalkCgImageAnime::GetOffset(int* x, int* y) {
  *x = m_OffsetX;
  *y = m_OffsetY;
}

}  // namespace VostGameSDK4th::GameLibrary
