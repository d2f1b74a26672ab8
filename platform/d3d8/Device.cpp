/*
 * Implements the device in software: state calls store values, while draws and clears become
 * commands in a queue that raster threads work off, at the latest on a flush. A draw goes from
 * vertex bytes through ProcessPrimitives to screen triangles, is joined with a snapshot of the
 * states, digested for frame reuse and queued. Because commands refer to pixel memory, code that
 * reads, changes or frees pixels runs the queue first and, where it matters, resolves a fade still
 * left out of the back buffer. Calls that touch changing state share one recursive mutex, since
 * they also call each other.
 */
#include "platform/d3d8/Device.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/TextureStages.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/win32/MachineProfile.h"
#include "platform/win32/kernel/SystemApi.h"
#include "platform/win32/user/User.h"

namespace vost::d3d8 {
namespace {

// What opens a command in the frame digest.
constexpr uint32_t kClearDigestTag = 0xC1EA2u, kDrawDigestTag = 0xD2A3u;

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// A thread count of 0 in the profile leaves the number to AvailableProcessors.
unsigned RasterThreads(const DeviceProfile& profile) {
  return profile.rasterThreads ? profile.rasterThreads : AvailableProcessors();
}

// Right and bottom are exclusive, and empty or inverted rectangles are refused too: in a 640 by
// 480 surface (0, 0, 640, 480) passes, while (10, 10, 10, 20) does not.
bool InsideSurface(const RECT& r, const D3DSURFACE_DESC& d) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= LONG(d.Width) &&
         r.bottom <= LONG(d.Height);
}

// The span refers to the matrix and copies nothing, so it must be used while the matrix lives.
std::span<const float> MatrixFloats(const D3DMATRIX& m) { return {&m.m[0][0], 16}; }

// Registers first .. first + count - 1 lie below `limit`, compared so that nothing wraps.
bool RangeFits(DWORD first, DWORD count, int limit) { return first <= DWORD(limit) && count <= DWORD(limit) - first; }

// The four floats of each of `count` shader constants.
std::span<const float> ConstantFloats(const void* data, DWORD count) {
  return {static_cast<const float*>(data), size_t(count) * 4};
}

// A rectangle of `from` copied to `at` in `to`. A large one's rows are shared out among the raster
// threads, idle between flushes: the copy is bound by memory, which one thread does not use up. The
// rows of a part are copied by one thread each, all before the call returns.
void CopyRows(CommandQueue& threads, Surface& from, const RECT& r, Surface& to, POINT at) {
  // The least a part holds on average once a copy is split: 1920 by 1080 is 2073600 pixels, which
  // divided by 262144 allows 7 parts, while 640 by 480 allows 1 and is not shared out.
  constexpr int64_t kPixelsPerPart = 256 * 1024;
  const size_t bytesPerPixel = size_t(from.Pixels().Format().bytesPerPixel);
  const size_t rowBytes = size_t(r.right - r.left) * bytesPerPixel;
  const int64_t rows = r.bottom - r.top;
  const int64_t pixels = rows * (r.right - r.left);
  // No more parts than rows, so that none is empty, and at least one where the division gives 0.
  const int parts = std::max(1, int(std::min<int64_t>({threads.Threads(), pixels / kPixelsPerPart, rows})));
  threads.RunParts(parts, [&](int part) {
    // Neighbouring parts compute their common bound with the same expression, so they meet without
    // gap or overlap: 1000 rows from 0 in 3 parts are 0 to 333, 333 to 666 and 666 to 1000.
    const LONG first = LONG(r.top + rows * part / parts), end = LONG(r.top + rows * (part + 1) / parts);
    for (LONG y = first; y < end; ++y)
      std::memcpy(to.Pixels().Row(UINT(at.y + y - r.top)) + size_t(at.x) * bytesPerPixel,
                  from.Pixels().Row(UINT(y)) + size_t(r.left) * bytesPerPixel, rowBytes);
  });
}

}  // namespace

// The cast checks nothing: the pointer must really be to a Device.
Device* AsDevice(IDirect3DDevice8* device) { return static_cast<Device*>(device); }

// Members are initialised in the order the class declares them, whatever the order here, so
// m_Profile and m_Queue must stay declared ahead of m_Reuse, which is built from them.
Device::Device(IDirect3D8* direct3D, const DeviceProfile& profile, D3DDEVTYPE type, HWND window, DWORD behavior,
               const D3DPRESENT_PARAMETERS& parameters)
    : m_Direct3D(direct3D), m_Profile(profile), m_Window(window), m_Queue(RasterThreads(profile)),
      m_Reuse(m_Profile, m_Queue) {
  FillCaps(m_Profile, type, &m_Caps);
  ApplyPresentation(parameters);
  // Has to follow ApplyPresentation, because the ResetStates call in there sets the whole array to
  // 0 first.
  m_RenderStates[D3DRS_SOFTWAREVERTEXPROCESSING] = (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
}

// Recorded commands still refer to the pixels of the target and the textures, so the queue runs
// before any reference is let go. The surfaces are released here, while the device's members, the
// mutex among them, are still alive.
Device::~Device() {
  Flush();
  ReleaseBindings();
  m_RenderTarget.Reset();
  m_BackBuffer.Reset();
}

// Shared by the constructor and Reset. Fills the gaps in a copy of the asked parameters, makes a
// new back buffer from them and sets up the presenter, the frame reuse and the queue for it.
// ResetStates has to come last, as it takes the render target and the viewport from that back
// buffer.
HRESULT Device::ApplyPresentation(const D3DPRESENT_PARAMETERS& parameters) {
  m_Parameters = parameters;
  // A size of 0 takes the window's client area; without a window, the profile's window size.
  RECT client{0, 0, LONG(m_Profile.windowWidth), LONG(m_Profile.windowHeight)};
  // A window with an empty client area, as when it is minimised, is treated like no window. The
  // defaults are assigned again because GetClientRect may have overwritten them.
  if (m_Window && (!GetClientRect(m_Window, &client) || client.right <= client.left || client.bottom <= client.top))
    client = {0, 0, LONG(m_Profile.windowWidth), LONG(m_Profile.windowHeight)};
  if (m_Parameters.BackBufferWidth == 0) m_Parameters.BackBufferWidth = UINT(client.right - client.left);
  if (m_Parameters.BackBufferHeight == 0) m_Parameters.BackBufferHeight = UINT(client.bottom - client.top);
  // The device draws in 32 bits; a 16-bit display still gets a 32-bit back buffer, which the
  // window layer shows like any other.
  const PixelFormat* asked = FindPixelFormat(m_Parameters.BackBufferFormat);
  if (!asked || !asked->IsArgb32()) m_Parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (m_Parameters.BackBufferCount == 0) m_Parameters.BackBufferCount = 1;
  // Dereferenced below without a test, which relies on the line above having replaced a format
  // that is not in the table.
  const PixelFormat* format = FindPixelFormat(m_Parameters.BackBufferFormat);
  // A new surface starts with the one reference its creator owns. Adopt takes that over instead of
  // adding another, and the reference count tested in Reset depends on it.
  m_BackBuffer = com::ComPtr<Surface>::Adopt(new Surface(this, nullptr, *format, m_Parameters.BackBufferWidth,
                                                         m_Parameters.BackBufferHeight, D3DUSAGE_RENDERTARGET,
                                                         D3DPOOL_DEFAULT, false, false));
  const bool vsync = m_Parameters.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
  m_Presenter.Reset(m_Parameters.BackBufferWidth, m_Parameters.BackBufferHeight, vsync);
  m_Reuse.SetBackBuffer(m_BackBuffer.Get());
  m_Loss.RememberDisplay();
  // Shown in a window at the display's rate, a frame done in time gains nothing from more threads.
  const bool paced = m_Window && vsync;
  // A display frequency of 0 is taken as 60, which gives 1 / 60 or about 0.0167 seconds a frame.
  // Without a window or without vsync, 0 is passed instead.
  m_Queue.PaceFrames(paced ? 1.0 / (m_Loss.DisplayFrequency() ? m_Loss.DisplayFrequency() : 60) : 0);
  ResetStates();
  return S_OK;
}

// Puts bindings, render and stage states, transforms, material, shaders, constants, target and
// viewport back to their start values. The state arrays are filled with 0 first, so a state not
// named below starts as 0. A back buffer must exist, since it becomes the target.
void Device::ResetStates() {
  ReleaseBindings();
  std::fill(std::begin(m_RenderStates), std::end(m_RenderStates), 0u);
  m_RenderStates[D3DRS_ZENABLE] = m_Parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  m_RenderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
  m_RenderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  m_RenderStates[D3DRS_ZWRITEENABLE] = TRUE;
  m_RenderStates[D3DRS_LASTPIXEL] = TRUE;
  m_RenderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  m_RenderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  m_RenderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
  m_RenderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  m_RenderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  m_RenderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  m_RenderStates[D3DRS_CLIPPING] = TRUE;
  m_RenderStates[D3DRS_LIGHTING] = TRUE;
  m_RenderStates[D3DRS_COLORWRITEENABLE] = D3DCOLORWRITEENABLE_ALL;
  m_RenderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  // Only stage 0 starts enabled: it multiplies the texture's colour with the incoming one and
  // takes alpha from the texture. Each stage reads the coordinate set of its own number.
  for (DWORD s = 0; s < kMaxStages; ++s) {
    DWORD* st = m_StageStates[s];
    std::fill(st, st + D3DTSS_COUNT_, 0u);
    st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    st[D3DTSS_TEXCOORDINDEX] = s;
    st[D3DTSS_ADDRESSU] = st[D3DTSS_ADDRESSV] = st[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    st[D3DTSS_MAGFILTER] = st[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    m_TextureTransforms[s] = Identity();
  }
  m_World = m_View = m_Projection = Identity();
  m_Material = {};
  m_VertexShaders.Deselect();
  m_PixelShaders.Deselect();
  std::fill(std::begin(m_VertexConstants), std::end(m_VertexConstants), Float4{});
  m_PixelConstants = {};
  SetTarget(m_BackBuffer.Get());
  m_InScene = false;
}

// May drop the last reference to a texture or vertex buffer, so its callers have either run the
// queue before or not recorded anything yet.
void Device::ReleaseBindings() {
  for (com::ComPtr<IDirect3DBaseTexture8>& texture : m_Textures) texture.Reset();
  m_Stream.Reset();
  m_StreamStride = 0;
}

// Sets the viewport back to the whole of the new target with depth 0 to 1. Together with the test
// in SetViewport this keeps the viewport inside its target, and Clear and MakeDrawState use it as
// a rectangle without cutting it again. The target must not be null.
void Device::SetTarget(Surface* target) {
  m_RenderTarget = com::ComPtr<Surface>(target);
  m_Reuse.SetTarget(target);
  m_Viewport = {0, 0, target->Desc().Width, target->Desc().Height, 0.0f, 1.0f};
}

// Draws what is recorded but does not resolve a deferred fade, so afterwards the back buffer may
// still lack it; FlushBeforeChange is the one that deals with both.
void Device::Flush() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_Reuse.RunQueue();
}

// To be called before pixels are written outside the queue: recorded draws then still see the old
// content, and a deferred fade that involves these pixels is drawn while they are unchanged.
void Device::FlushBeforeChange(const PixelBuffer& pixels) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_Reuse.RunQueue();
  m_Reuse.ResolveFadeFor(pixels);
}

// A negative delta means a resource is going away, and the queue then runs whatever its pool. Only
// default-pool resources are counted, because Reset refuses while one of them is alive.
void Device::CountResource(D3DPOOL pool, int delta) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // Whatever is about to be freed may still be read or written by recorded draws.
  if (delta < 0) m_Reuse.RunQueue();
  if (pool == D3DPOOL_DEFAULT) m_DefaultPoolResources += delta;
}

void Device::CountTextureMemory(int64_t delta) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_TextureMemory += delta;
}

// Copies the call, its floats and its bytes while recording is on, and returns at once otherwise,
// so callers need not ask first. The copies matter because the caller's memory need not outlive
// the call. Some callers record before they check their arguments (SetViewport, Clear) and others
// after (SetTransform, CopyRects), so a recorded call is not necessarily one that succeeded.
void Device::Record(const char* name, std::initializer_list<DWORD> args, std::span<const float> floats,
                    const void* bytes, size_t byteCount) {
  if (!m_Recording) return;
  RecordedCall call{name, args, {floats.begin(), floats.end()}, {}};
  if (bytes) call.vertices.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + byteCount);
  m_Calls.push_back(std::move(call));
}

// --- loss and reset ---

void Device::CheckDisplay() {
  // On a true answer the recorded work is finished and the scene ended, so that Draw refuses until
  // the next BeginScene.
  if (!m_Loss.CheckDisplay(m_Window)) return;
  m_Reuse.RunQueue();
  m_InScene = false;
}

HRESULT Device::TestCooperativeLevel() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  CheckDisplay();
  return m_Loss.CooperativeLevel();
}

// Finishes what is recorded, then marks the device lost and forgets the kept frame, so that no
// later frame is reused from before the loss. The scene ends as well, and drawing needs a new
// BeginScene.
void Device::Lose(bool resettable) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_Reuse.RunQueue();
  m_Loss.Lose(resettable);
  m_Reuse.ForgetKeptFrame();
  m_InScene = false;
}

void Device::AllowReset() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_Loss.AllowReset();
}

void Device::FailNextReset() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_Loss.FailNextReset();
}

// Starts afresh: calls recorded earlier and not yet taken are dropped.
void Device::StartRecording() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_Recording = true;
  m_Calls.clear();
}

// The move leaves m_Calls empty and recording is not switched off here, so a second take returns
// the calls made since the first.
std::vector<RecordedCall> Device::TakeRecording() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return std::move(m_Calls);
}

FrameShortcutCount Device::ShortcutCounts() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_Reuse.Counts();
}

int Device::FramesWrittenIntoWindows() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_Presenter.FramesWrittenIntoWindows();
}

int Device::EarlyRasterStarts() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_Queue.EarlyStarts();
}

int Device::SharedRasterFlushes() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_Queue.SharedFlushes();
}

// Under the device's lock: nothing is recorded meanwhile, and the raster threads are idle between flushes.
void Device::RunParts(UINT parts, void (*work)(void* context, UINT part), void* context) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // This thread keeps the lock until the last part is done. A part on another thread that called
  // the device would wait for that lock, and neither side could go on.
  m_Queue.RunParts(int(parts), [&](int part) { work(context, UINT(part)); });
}

// Needs a windowed mode, a state of loss that allows a reset, and neither a default-pool resource
// nor an outside reference to the back buffer left. The steps ahead of that last test take effect
// even when it refuses: by then the textures and the stream are unbound and the back buffer is the
// target again.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!parameters || !parameters->Windowed) return D3DERR_INVALIDCALL;
  CheckDisplay();
  if (!m_Loss.MayReset()) return D3DERR_DEVICELOST;
  m_Reuse.RunQueue();
  m_Reuse.ResolveFade();  // the back buffer may be replaced
  // Done before the count is tested, since the device's own bindings could otherwise be what keeps
  // a default-pool texture or vertex buffer alive.
  ReleaseBindings();
  // Lets go of any other render target and brings the device's own references to the back buffer
  // to exactly two, the number the test below compares with.
  SetTarget(m_BackBuffer.Get());
  // The back buffer is held by the device and by itself as the render target; any other
  // reference, or any default-pool resource still alive, makes the reset fail as it must.
  const bool backBufferHeld = m_BackBuffer->References() > 2;
  if (m_Loss.RefusesReset(m_DefaultPoolResources > 0 || backBufferHeld)) return D3DERR_INVALIDCALL;
  // D3DFMT_UNKNOWN passes and leaves the choice to ApplyPresentation. Any other format must be in
  // the table, though one that is not 32-bit still ends up as X8R8G8B8 there.
  if (parameters->BackBufferFormat != D3DFMT_UNKNOWN && !FindPixelFormat(parameters->BackBufferFormat))
    return D3DERR_INVALIDCALL;
  // Drops the second of the device's references, so that replacing m_BackBuffer in
  // ApplyPresentation lets go of the last one it holds to the old back buffer.
  m_RenderTarget.Reset();
  ApplyPresentation(*parameters);
  m_Loss.Restored();
  return S_OK;
}

// --- queries ---

UINT Device::GetAvailableTextureMem() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // Signed, because more memory may be in use than the configured amount; a negative remainder is
  // reported as 0.
  const int64_t left = int64_t(VostGetTextureMemoryBytes()) - m_TextureMemory;
  return UINT(std::max<int64_t>(0, left));
}

HRESULT Device::ResourceManagerDiscardBytes(DWORD) { return S_OK; }

// The caller gets a reference of its own and must release it: the temporary ComPtr adds one, and
// Detach keeps it from being dropped again. GetBackBuffer, GetRenderTarget and GetTexture hand out
// their objects in the same way.
HRESULT Device::GetDirect3D(IDirect3D8** direct3D) {
  if (!direct3D) return D3DERR_INVALIDCALL;
  *direct3D = com::ComPtr<IDirect3D8>(m_Direct3D).Detach();
  return S_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = m_Caps;
  return S_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) { return m_Direct3D->GetAdapterDisplayMode(0, mode); }

// --- frame ---

HRESULT Device::Present(const RECT* sourceRect, const RECT*, HWND destWindowOverride, const void*) {
  // The destination rectangle and the dirty region are accepted but have no effect.
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  CheckDisplay();
  if (m_Loss.Lost()) return D3DERR_DEVICELOST;
  RECT area{0, 0, LONG(m_Presenter.Width()), LONG(m_Presenter.Height())};
  if (sourceRect) {
    if (!InsideSurface(*sourceRect, m_BackBuffer->Desc())) {
      // The commands are still drawn although nothing is shown, so that they do not wait in the
      // queue for the next frame.
      m_Reuse.RunQueue();
      return D3DERR_INVALIDCALL;
    }
    area = *sourceRect;
  }
  // A frame that draws what the kept one did is not drawn again (verifying, it is, and compared);
  // one that differs from it in some rows draws only those, where the kept frame is still there.
  const FrameReuse::Frame frame = m_Reuse.Present(area);
  // Without a window (headless) the frame stays in memory, where GetFrontBuffer reads it.
  const HWND window = destWindowOverride ? destWindowOverride : m_Window;
  // The fade goes along because the back buffer may still lack it; it is blended in on the rows'
  // way to the front buffer. A true answer is passed on to the frame reuse as a frame that
  // differed.
  if (m_Presenter.Present(window, m_BackBuffer->Pixels(), area, frame, m_Reuse.Fade())) m_Reuse.Differed();
  // Reached only once the presenter has had the frame, so a lost or refused one is not reported to
  // the queue.
  m_Queue.FramePresented();
  return S_OK;
}

HRESULT Device::GetFrontBuffer(IDirect3DSurface8* destination) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Surface* target = AsSurface(destination);
  const UINT width = m_Presenter.Width(), height = m_Presenter.Height();
  // The destination may be larger than the front buffer but not smaller, and no format other than
  // A8R8G8B8 is converted to.
  if (!target || target->Desc().Format != D3DFMT_A8R8G8B8 || target->Desc().Width < width ||
      target->Desc().Height < height)
    return D3DERR_INVALIDCALL;
  // Recorded draws or a deferred fade may still need the destination's old pixels, so both are
  // settled before the copy overwrites them.
  m_Reuse.RunQueue();
  m_Reuse.ResolveFadeFor(target->Pixels());
  m_Presenter.CopyTo(target->Pixels());
  // Announces the new content. DigestDraw knows a texture by the version of its content alone, so
  // an unannounced write would go unnoticed there.
  target->Pixels().Changed();
  return S_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** backBuffer) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!backBuffer || index != 0) return D3DERR_INVALIDCALL;
  *backBuffer = com::ComPtr<Surface>(m_BackBuffer).Detach();
  return S_OK;
}

// Scenes do not nest, so a second call without an EndScene is refused. Draw works only inside a
// scene, while Clear does not ask for one.
HRESULT Device::BeginScene() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (m_InScene) return D3DERR_INVALIDCALL;
  m_InScene = true;
  return S_OK;
}

HRESULT Device::EndScene() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!m_InScene) return D3DERR_INVALIDCALL;
  m_InScene = false;
  return S_OK;
}

// Queues one fill for each rectangle. A call that names depth or stencil is refused whole, even if
// it names the target too, and on a lost device the call succeeds without queuing anything.
HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Record("Clear", {count, flags, color});
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || (count && !rects)) return D3DERR_INVALIDCALL;
  if (m_Loss.Lost() || !(flags & D3DCLEAR_TARGET)) return S_OK;
  const TargetView target = m_RenderTarget->Pixels().Target();
  const PixelRect area{int(m_Viewport.X), int(m_Viewport.Y), int(m_Viewport.X + m_Viewport.Width),
                       int(m_Viewport.Y + m_Viewport.Height)};
  const uint32_t value = color | target.alphaOr;
  // A clear of no rectangles fills the whole viewport.
  const PixelRect cleared = count == 0 ? area : PixelRect{};
  // The digest covers the kind of command, the colour as stored and the rectangle, so a change in
  // any of them makes the frame count as different.
  auto clear = [&](const PixelRect& rect) {
    FrameDigest own;
    own.AddValue(kClearDigestTag);
    own.AddValue(value);
    own.AddValue(rect);
    m_Queue.AddClear(target, rect, value, m_Reuse.Record(own.Value(), rect, cleared));
  };
  if (count == 0) clear(area);
  // Rectangles are in the target's coordinates and cut to the viewport: with a viewport from (100,
  // 100) to (300, 300), the rectangle (0, 0, 150, 150) clears (100, 100) to (150, 150).
  for (DWORD i = 0; i < count; ++i)
    clear(Intersect(area, {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom}));
  return S_OK;
}

// --- resources ---

const PixelFormat* Device::CreatableFormat(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  const PixelFormat* info = FindPixelFormat(format);
  // A bit of the mask stands for a format number counted from 20: A8R8G8B8, number 21, is bit 1.
  // The shift is defined only for numbers 20 to 51, so `info` is tested first and formats in the
  // table have to lie in that range.
  const bool refused = info && (m_Profile.refusedTextureFormats & (1u << (DWORD(format) - 20)));
  if (!info || refused || width == 0 || height == 0) return nullptr;
  if (width > m_Profile.maxTextureSize || height > m_Profile.maxTextureSize) return nullptr;
  if (m_Profile.squareOnly && width != height) return nullptr;
  // A power of two has a single bit set: 256 & 255 is 0, but 200 & 199 is 192. The test would let
  // 0 through, which has been refused above.
  auto powerOfTwo = [](UINT v) { return (v & (v - 1)) == 0; };
  if (m_Profile.powerOfTwoOnly && (!powerOfTwo(width) || !powerOfTwo(height))) return nullptr;
  if (usage & D3DUSAGE_RENDERTARGET) {
    if (pool != D3DPOOL_DEFAULT || !info->IsArgb32()) return nullptr;
  }
  if (usage & D3DUSAGE_DEPTHSTENCIL) return nullptr;
  return info;
}

// The number of levels asked for is ignored. A null texel pointer sends the call down the shared
// path without ready-made memory.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
  VostD3D8Texels* none = nullptr;
  return CreateTextureFromTexels(width, height, usage, format, pool, &none, texture);
}

HRESULT Device::CreateTextureFromTexels(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                        VostD3D8Texels** texels, IDirect3DTexture8** texture) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // `texels` itself must be given, while `*texels` may be null for a texture that starts without
  // filled memory.
  if (!texture || !texels) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  const PixelFormat* info = CreatableFormat(width, height, usage, format, pool);
  if (!info) return D3DERR_INVALIDCALL;
  VostD3D8Texels* filled = *texels;
  // Comparing the format pointers is enough, since both come from FindPixelFormat's table.
  if (filled && (filled->format != info || filled->width != width || filled->height != height))
    return D3DERR_INVALIDCALL;
  // Worked out in 64 bits: 32768 by 32768 texels of 4 bytes are 2 to the power of 32, which would
  // wrap to 0 in 32 bits.
  const int64_t bytes = int64_t(width) * height * info->bytesPerPixel;
  // Only the default pool is held to the memory left. GetAvailableTextureMem takes the lock a
  // second time, which works because the mutex is recursive.
  if (pool == D3DPOOL_DEFAULT && bytes > int64_t(GetAvailableTextureMem())) return D3DERR_OUTOFVIDEOMEMORY;
  // Nothing of the caller's is touched before this point. Here the bytes move out of the holder,
  // which is still needed for its extent and is deleted last.
  auto* made = new Texture(this, *info, width, height, usage, pool, filled ? std::move(filled->bytes) : nullptr);
  *texture = made;
  if (!filled) return S_OK;
  // Spares the first blended draw from working the extent out in MakeDrawState. Without one, that
  // is left to the draw.
  if (filled->opaqueExtent) made->Level().Pixels().KeepOpaqueExtent(*filled->opaqueExtent);
  // The caller's pointer becomes null in the same step, so deleting it later by mistake or by
  // habit does nothing.
  VostD3D8DeleteTexels(std::exchange(*texels, nullptr));
  return S_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** buffer) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!buffer || length == 0) return D3DERR_INVALIDCALL;
  *buffer = new VertexBuffer(this, length, usage, fvf, pool);
  return S_OK;
}

// The multisample type is ignored. Formats that are not 32-bit are refused, because the device
// draws in 32 bits.
HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, BOOL lockable,
                                   IDirect3DSurface8** surface) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  const PixelFormat* info = FindPixelFormat(format);
  if (!surface || !info || !info->IsArgb32() || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, nullptr, *info, width, height, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, lockable, true);
  return S_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  const PixelFormat* info = FindPixelFormat(format);
  // A card that refuses a texture format has no image surfaces of it either.
  const bool refused = info && (m_Profile.refusedTextureFormats & (1u << (DWORD(format) - 20)));
  if (!surface || !info || refused || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, nullptr, *info, width, height, 0, D3DPOOL_SYSTEMMEM, true, true);
  return S_OK;
}

HRESULT Device::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                          IDirect3DSurface8* destination, const POINT* destPoints) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Surface* from = AsSurface(source);
  Surface* to = AsSurface(destination);
  // Rows are copied as bytes, so the formats must be equal. A copy within one surface is refused,
  // as memcpy does not allow source and destination to overlap.
  if (!from || !to || from == to || from->Desc().Format != to->Desc().Format) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, LONG(from->Desc().Width), LONG(from->Desc().Height)};
  // Without source rectangles the whole surface is copied once, whatever `count` says, to the
  // first destination point if there is one.
  const UINT rectCount = sourceRects ? count : 1;
  // All rectangles are checked before any is copied, so a refused call changes no pixels.
  for (UINT i = 0; i < rectCount; ++i) {
    const RECT r = sourceRects ? sourceRects[i] : whole;
    const POINT p = destPoints ? destPoints[i] : POINT{r.left, r.top};
    // The source rectangle moved to its destination, size unchanged: (10, 20, 110, 70) placed at
    // (5, 5) becomes (5, 5, 105, 55).
    const RECT placed{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    if (!InsideSurface(r, from->Desc()) || !InsideSurface(placed, to->Desc())) return D3DERR_INVALIDCALL;
  }
  Record("CopyRects", {rectCount});
  // Recorded draws may still write the source or read the destination, so they run first. A back
  // buffer used as the source then gets its deferred fade, which the copy would otherwise miss,
  // and a fade that involves the destination is resolved before those pixels change.
  m_Reuse.RunQueue();
  if (from == m_BackBuffer.Get()) m_Reuse.ResolveFade();
  m_Reuse.ResolveFadeFor(to->Pixels());
  for (UINT i = 0; i < rectCount; ++i) {
    const RECT r = sourceRects ? sourceRects[i] : whole;
    CopyRows(m_Queue, *from, r, *to, destPoints ? destPoints[i] : POINT{r.left, r.top});
  }
  to->Pixels().Changed();
  return S_OK;
}

// The depth surface is ignored. A successful call also puts the viewport back to the whole target,
// even when the target is the same as before, so callers set their viewport afterwards.
HRESULT Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8*) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Record("SetRenderTarget", {});
  if (!renderTarget) return S_OK;  // keeps the current target, as a null colour target does
  Surface* target = AsSurface(renderTarget);
  if (!target->IsRenderTarget()) return D3DERR_INVALIDCALL;
  // Finishes the commands recorded for the old target before the frame reuse is told of the new
  // one.
  m_Reuse.RunQueue();
  SetTarget(target);
  return S_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** renderTarget) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!renderTarget) return D3DERR_INVALIDCALL;
  *renderTarget = com::ComPtr<Surface>(m_RenderTarget).Detach();
  return S_OK;
}

// --- states ---

D3DMATRIX* Device::TransformSlot(D3DTRANSFORMSTATETYPE state) {
  switch (state) {
    case D3DTS_VIEW: return &m_View;
    case D3DTS_PROJECTION: return &m_Projection;
    case D3DTS_WORLD: return &m_World;
    default:
      // The texture transforms have consecutive numbers, so the difference is the stage. Any other
      // number gives null, which SetTransform and GetTransform answer with D3DERR_INVALIDCALL.
      if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kMaxStages) return &m_TextureTransforms[state - D3DTS_TEXTURE0];
      return nullptr;
  }
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  D3DMATRIX* slot = TransformSlot(state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *slot = *matrix;
  Record("SetTransform", {state}, MatrixFloats(*matrix));
  return S_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  D3DMATRIX* slot = TransformSlot(state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return S_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!viewport) return D3DERR_INVALIDCALL;
  const float depthRange[] = {viewport->MinZ, viewport->MaxZ};
  Record("SetViewport", {viewport->X, viewport->Y, viewport->Width, viewport->Height}, depthRange);
  const D3DSURFACE_DESC& d = m_RenderTarget->Desc();
  // As Direct3D: a viewport reaching outside the render target is refused.
  const uint64_t right = uint64_t(viewport->X) + viewport->Width, bottom = uint64_t(viewport->Y) + viewport->Height;
  // The two ends are 64-bit sums: in 32 bits an X of 0xFFFFFFFF with a width of 2 would wrap to 1
  // and pass. On a refusal the old viewport stays.
  if (right > d.Width || bottom > d.Height || viewport->MinZ < 0 || viewport->MaxZ > 1 || viewport->MinZ > viewport->MaxZ)
    return D3DERR_INVALIDCALL;
  m_Viewport = *viewport;
  return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = m_Viewport;
  return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!material) return D3DERR_INVALIDCALL;
  m_Material = *material;
  return S_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!material) return D3DERR_INVALIDCALL;
  *material = m_Material;
  return S_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // The number indexes the array directly, hence the bound. Within it a value is stored and can be
  // read back whether or not drawing makes use of it.
  if (DWORD(state) >= D3DRS_COUNT_) return D3DERR_INVALIDCALL;
  Record("SetRenderState", {state, value});
  m_RenderStates[state] = value;
  return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (DWORD(state) >= D3DRS_COUNT_ || !value) return D3DERR_INVALIDCALL;
  *value = m_RenderStates[state];
  return S_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (stage >= kMaxStages || !texture) return D3DERR_INVALIDCALL;
  *texture = com::ComPtr<IDirect3DBaseTexture8>(m_Textures[stage]).Detach();
  return S_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
  // Records whether a texture was bound, not which one.
  Record("SetTexture", {stage, texture ? 1u : 0u});
  // Recorded draws may still read the texture that is replaced here. If this drops its last
  // reference, CountResource runs the queue before the memory goes.
  m_Textures[stage] = com::ComPtr<IDirect3DBaseTexture8>(texture);
  return S_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (stage >= kMaxStages || DWORD(type) >= D3DTSS_COUNT_ || !value) return D3DERR_INVALIDCALL;
  *value = m_StageStates[stage][type];
  return S_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (stage >= kMaxStages || DWORD(type) >= D3DTSS_COUNT_) return D3DERR_INVALIDCALL;
  Record("SetTextureStageState", {stage, type, value});
  m_StageStates[stage][type] = value;
  return S_OK;
}

// --- drawing ---

DrawState Device::MakeDrawState(int texCoordSets) {
  // Gathers the states into a value that the queue can keep, so that later state calls do not
  // reach a draw already recorded. The target and the texels are views of pixel memory rather than
  // copies, which is why pixels must not change before the queue has run.
  DrawState state;
  state.target = m_RenderTarget->Pixels().Target();
  state.scissor = {int(m_Viewport.X), int(m_Viewport.Y), int(m_Viewport.X + m_Viewport.Width),
                   int(m_Viewport.Y + m_Viewport.Height)};
  // Stages past the number in the caps are disabled whatever their states say: with 2 blend
  // stages, stage 2 and those after it get D3DTOP_DISABLE.
  const int stages = int(std::min<DWORD>(m_Caps.MaxTextureBlendStages, kMaxStages));
  for (int s = 0; s < kMaxStages; ++s) {
    StageState& stage = state.stages[s];
    const DWORD* st = m_StageStates[s];
    stage.colorOp = s < stages ? st[D3DTSS_COLOROP] : D3DTOP_DISABLE;
    stage.colorArg1 = st[D3DTSS_COLORARG1];
    stage.colorArg2 = st[D3DTSS_COLORARG2];
    stage.alphaOp = st[D3DTSS_ALPHAOP];
    stage.alphaArg1 = st[D3DTSS_ALPHAARG1];
    stage.alphaArg2 = st[D3DTSS_ALPHAARG2];
    stage.addressU = st[D3DTSS_ADDRESSU];
    stage.addressV = st[D3DTSS_ADDRESSV];
    stage.magFilter = st[D3DTSS_MAGFILTER];
    stage.minFilter = st[D3DTSS_MINFILTER];
    stage.texCoordIndex = st[D3DTSS_TEXCOORDINDEX];
    // The cast relies on each bound texture being a Texture, the one kind this device creates. A
    // stage with nothing bound keeps its default view, which the Valid test further down sorts
    // out.
    if (m_Textures[s]) stage.texture = static_cast<Texture*>(m_Textures[s].Get())->Level().Pixels().Texels();
  }
  DisableTrailingPassThroughStages(state);
  state.alphaTest = m_RenderStates[D3DRS_ALPHATESTENABLE] != 0;
  state.alphaFunc = m_RenderStates[D3DRS_ALPHAFUNC];
  state.alphaRef = m_RenderStates[D3DRS_ALPHAREF];
  state.blend = m_RenderStates[D3DRS_ALPHABLENDENABLE] != 0;
  state.srcBlend = m_RenderStates[D3DRS_SRCBLEND];
  state.destBlend = m_RenderStates[D3DRS_DESTBLEND];
  state.blendOp = m_RenderStates[D3DRS_BLENDOP];
  state.colorWriteMask = m_RenderStates[D3DRS_COLORWRITEENABLE];
  state.cullMode = m_RenderStates[D3DRS_CULLMODE];
  state.textureFactor = m_RenderStates[D3DRS_TEXTUREFACTOR];
  // A picture blended by its alpha hides what lies under it, and blends in fewer steps, where the
  // texels it reads are opaque: worth a look once a version of the texture.
  if (state.blend && state.srcBlend == D3DBLEND_SRCALPHA)
    for (int s = 0; s < kMaxStages; ++s) {
      TexelView& texture = state.stages[s].texture;
      // Passes over stages where the answer is known or not needed: no texture, one already known
      // to be opaque throughout, or one that the stage does not read.
      if (!texture.Valid() || texture.AllOpaque() || !StageReadsTexture(state.stages[s])) continue;
      std::tie(texture.opaqueWidth, texture.opaqueHeight) =
          static_cast<Texture*>(m_Textures[s].Get())->Level().Pixels().OpaqueExtent();
    }
  state.pixelShader = m_PixelShaders.Find(m_PixelShaders.Current());
  state.pixelConstants = m_PixelConstants;
  state.texCoordSets = texCoordSets;
  state.useAvx2 = VostProcessorHasAvx2() != FALSE;  // cached until a test overrides the processor's answer
  return state;
}

// The common end of both draw calls. The caller holds the lock and passes `data` at the first
// vertex, with `available` whole vertices from there on. On a lost device it reports success
// without drawing, so the loss shows in Present or TestCooperativeLevel instead.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT count, const BYTE* data, UINT stride, UINT available) {
  if (!m_InScene) return D3DERR_INVALIDCALL;
  if (m_Loss.Lost()) return S_OK;
  VertexPipeline pipeline;
  const DWORD vertexShader = m_VertexShaders.Current();
  if (IsVertexShaderHandle(vertexShader)) {
    // A plain pointer is enough, since the pipeline is gone when this call ends and
    // DeleteVertexShader needs the lock held meanwhile.
    pipeline.shader = m_VertexShaders.Find(vertexShader).get();
    if (!pipeline.shader) return D3DERR_INVALIDCALL;
  } else {
    // The current value is either a shader handle or, as here, a vertex format, which must contain
    // a position.
    pipeline.fvf = vertexShader;
    if ((pipeline.fvf & D3DFVF_POSITION_MASK) == 0) return D3DERR_INVALIDCALL;
  }
  pipeline.world = m_World;
  pipeline.view = m_View;
  pipeline.projection = m_Projection;
  pipeline.viewport = m_Viewport;
  pipeline.constants = m_VertexConstants;
  // m_Primitives is a member so that its memory can serve one draw after another. Its content
  // holds until the next draw overwrites it.
  if (!ProcessPrimitives(pipeline, type, count, data, stride, available, &m_Primitives)) return D3DERR_INVALIDCALL;
  const DrawState state = MakeDrawState(m_Primitives.texCoordSets);
  const DrawCover cover = DrawCover::Of(state, m_Primitives.triangles);
  // The frame reuse hears of the draw before it is queued, because its answer decides whether the
  // raster threads may start on it ahead of the flush.
  const bool mayStartEarly = m_Reuse.Record(DigestDraw(state), cover.reached);
  m_Queue.AddDraw(state, m_Primitives.triangles, cover, mayStartEarly);
  return S_OK;
}

// Stands for what the draw would paint, so that a repeated frame is recognised without comparing
// pixels. Whatever can change the pixels has to go in, or a changed frame could pass for the kept
// one. Matrices, vertex shaders and vertex constants are left out because the triangles already
// carry their effect.
uint64_t Device::DigestDraw(const DrawState& state) {
  // The states the draw state is made of, rather than the draw state itself, whose padding and
  // pointers say nothing; a texture counts by its content's version.
  FrameDigest d;
  d.AddValue(kDrawDigestTag);
  d.AddValue(m_RenderStatesDigest.Of(m_RenderStates, sizeof m_RenderStates));
  d.AddValue(m_StageStatesDigest.Of(m_StageStates, sizeof m_StageStates));
  for (const com::ComPtr<IDirect3DBaseTexture8>& texture : m_Textures)
    d.AddValue(texture ? static_cast<Texture*>(texture.Get())->Level().Pixels().Version() : 0);
  // The handle can stand for the program, because m_NextShaderHandle only counts up and a deleted
  // shader's number is not handed to the next one.
  d.AddValue(m_PixelShaders.Current());
  d.AddValue(m_PixelConstantsDigest.Of(m_PixelConstants.data(), sizeof m_PixelConstants));
  d.AddValue(state.scissor);
  d.AddValue(state.texCoordSets);
  d.AddValue(state.useAvx2);
  // Hashed as raw bytes, so ScreenVertex has to stay free of padding, whose content could differ
  // between equal draws.
  d.Add(m_Primitives.triangles.data(), m_Primitives.triangles.size() * sizeof(ScreenVertex));
  return d.Value();
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!m_Stream || m_StreamStride == 0) return D3DERR_INVALIDCALL;
  const std::vector<BYTE>& bytes = m_Stream->Bytes();
  const size_t start = size_t(startVertex) * m_StreamStride;
  if (start >= bytes.size()) return D3DERR_INVALIDCALL;
  // Whole vertices left in the buffer: with 1000 bytes, a stride of 24 and a start vertex of 10,
  // the draw starts at byte 240 and 760 / 24 leaves 31.
  const UINT available = UINT((bytes.size() - start) / m_StreamStride);
  // A list takes 3 vertices a triangle and a strip or fan 2 more than its triangles, so 10
  // triangles take 30 or 12. This limits what is recorded; Draw gets the full `available` and
  // judges for itself.
  const UINT used = std::min<UINT>(available, type == D3DPT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2);
  Record("DrawPrimitive", {type, startVertex, primitiveCount, m_StreamStride}, {}, bytes.data() + start,
         size_t(used) * m_StreamStride);
  return Draw(type, primitiveCount, bytes.data() + start, m_StreamStride, available);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!vertices || stride == 0) return D3DERR_INVALIDCALL;
  // No buffer size is passed in, so the vertex count follows from the primitive count and the
  // caller's memory must hold them all: 2 triangles of a list with a stride of 28 need 6 * 28 =
  // 168 bytes.
  const UINT count = type == D3DPT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2;
  Record("DrawPrimitiveUP", {type, primitiveCount, stride}, {}, vertices, size_t(count) * stride);
  return Draw(type, primitiveCount, static_cast<const BYTE*>(vertices), stride, count);
}

// Stream 0 is the only one. A null buffer or a stride of 0 is accepted here and makes
// DrawPrimitive refuse later.
HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (stream != 0) return D3DERR_INVALIDCALL;
  Record("SetStreamSource", {stream, buffer ? 1u : 0u, stride});
  m_Stream = com::ComPtr<VertexBuffer>(static_cast<VertexBuffer*>(buffer));
  m_StreamStride = stride;
  return S_OK;
}

// --- shaders ---

HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // A null function, with which Direct3D 8 asks for fixed-function processing of a declaration, is
  // refused.
  if (!handle || !function) return D3DERR_INVALIDCALL;
  // Built apart and added once both the declaration and the program have proved good, so a refusal
  // leaves no half-made shader behind and uses up no handle.
  auto shader = std::make_shared<VertexShaderObject>();
  if (!VertexDeclaration::Parse(declaration, &shader->declaration)) return D3DERR_INVALIDCALL;
  shader->program = ShaderProgram::Decode(function, nullptr);
  // Decode serves both kinds of shader, so a pixel program has to be turned away here.
  if (!shader->program || shader->program->IsPixelShader()) return D3DERR_INVALIDCALL;
  *handle = m_VertexShaders.Add(std::move(shader), m_NextShaderHandle++);
  return S_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Record("SetVertexShader", {handle});
  // An unknown handle, or a format without a position, is refused and the current one stays.
  return m_VertexShaders.Select(handle, !IsVertexShaderHandle(handle) && (handle & D3DFVF_POSITION_MASK) != 0);
}

HRESULT Device::GetVertexShader(DWORD* handle) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_VertexShaders.GetCurrent(handle);
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_VertexShaders.Delete(handle);
}

HRESULT Device::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!data || !RangeFits(reg, count, kVertexConstants)) return D3DERR_INVALIDCALL;
  std::memcpy(&m_VertexConstants[reg], data, size_t(count) * sizeof(Float4));
  Record("SetVertexShaderConstant", {reg, count}, ConstantFloats(data, count));
  return S_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* function, DWORD* handle) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // Null is refused first because the next test reads the version token. Its low 16 bits sort as
  // versions do: 1.4 (0x0104) lies above 1.1 (0x0101).
  if (!handle || !function) return D3DERR_INVALIDCALL;
  // Shaders newer than the profile's pixel shader version are refused, as by such a card.
  if (!IsPixelShaderVersion(function[0]) || m_Caps.PixelShaderVersion == 0 ||
      (function[0] & 0xFFFF) > (m_Caps.PixelShaderVersion & 0xFFFF))
    return D3DERR_INVALIDCALL;
  // Vertex and pixel shaders take their handles from one counter, so no new number is given to
  // both, and a program that fails to decode uses up none.
  auto program = ShaderProgram::Decode(function, nullptr);
  if (!program) return D3DERR_INVALIDCALL;
  *handle = m_PixelShaders.Add(std::move(program), m_NextShaderHandle++);
  return S_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Record("SetPixelShader", {handle});
  // Handle 0 is accepted without naming a shader: it turns pixel shaders off and leaves the colour
  // to the texture stages.
  return m_PixelShaders.Select(handle, handle == 0);
}

HRESULT Device::GetPixelShader(DWORD* handle) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_PixelShaders.GetCurrent(handle);
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_PixelShaders.Delete(handle);
}

HRESULT Device::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // With a limit of 8, first register 6 and a count of 2 fit, as 2 <= 8 - 6, while a count of 3
  // does not. A count of 0 passes and copies nothing.
  if (!data || !RangeFits(reg, count, kPixelShaderConstants)) return D3DERR_INVALIDCALL;
  std::memcpy(&m_PixelConstants[reg], data, size_t(count) * 4 * sizeof(float));
  Record("SetPixelShaderConstant", {reg, count}, ConstantFloats(data, count));
  return S_OK;
}

// These forward from the plain interface pointer to device methods that take the lock themselves.
void LoseDevice(IDirect3DDevice8* device, BOOL resettable) { AsDevice(device)->Lose(resettable != FALSE); }
void AllowReset(IDirect3DDevice8* device) { AsDevice(device)->AllowReset(); }
void FailNextReset(IDirect3DDevice8* device) { AsDevice(device)->FailNextReset(); }
void StartRecording(IDirect3DDevice8* device) { AsDevice(device)->StartRecording(); }
std::vector<RecordedCall> TakeRecording(IDirect3DDevice8* device) { return AsDevice(device)->TakeRecording(); }
FrameShortcutCount FrameShortcutCounts(IDirect3DDevice8* device) { return AsDevice(device)->ShortcutCounts(); }
int EarlyRasterStarts(IDirect3DDevice8* device) { return AsDevice(device)->EarlyRasterStarts(); }
int SharedRasterFlushes(IDirect3DDevice8* device) { return AsDevice(device)->SharedRasterFlushes(); }
int FramesWrittenIntoWindows(IDirect3DDevice8* device) { return AsDevice(device)->FramesWrittenIntoWindows(); }

}  // namespace vost::d3d8

VostD3D8Texels* VostD3D8NewTexels(D3DFORMAT format, UINT width, UINT height) {
  const vost::d3d8::PixelFormat* info = vost::d3d8::FindPixelFormat(format);
  // The profile's size limits and refused formats are not looked at here, as no device is
  // involved; CreatableFormat applies them when the texture is made.
  if (!info || width == 0 || height == 0) return nullptr;
  const size_t bytes = size_t(vost::d3d8::PixelBuffer::PitchFor(*info, width)) * height;
  // A plain new leaves the bytes uninitialised. std::make_unique would clear them, and so touch
  // all the memory on this thread before the caller fills it.
  return new VostD3D8Texels{info, width, height, std::unique_ptr<BYTE[]>(new BYTE[bytes]), std::nullopt};
}

// For texels that no texture has taken; null is allowed and does nothing.
void VostD3D8DeleteTexels(VostD3D8Texels* texels) { delete texels; }
BYTE* VostD3D8TexelBits(VostD3D8Texels* texels) { return texels->bytes.get(); }
INT VostD3D8TexelPitch(const VostD3D8Texels* texels) {
  return vost::d3d8::PixelBuffer::PitchFor(*texels->format, texels->width);
}

// Belongs after the last write to the texels: CreateTextureFromTexels passes the extent on without
// looking at them again.
void VostD3D8TexelsFilled(VostD3D8Texels* texels) {
  const vost::d3d8::PixelFormat& format = *texels->format;
  // Other formats are opaque whole, or decoded for the sampler at their first draw anyway.
  if (!format.IsArgb32() || !format.HasAlpha()) return;
  // The pitch is in bytes and the texels have 4 each, so a pitch of 1024 is passed as 256.
  texels->opaqueExtent =
      vost::d3d8::PixelBuffer::OpaqueExtentOf(reinterpret_cast<const uint32_t*>(texels->bytes.get()),
                                              VostD3D8TexelPitch(texels) / 4, int(texels->width), int(texels->height));
}

HRESULT VostD3D8CreateTextureFromTexels(IDirect3DDevice8* device, UINT width, UINT height, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, VostD3D8Texels** texels,
                                        IDirect3DTexture8** texture) {
  return vost::d3d8::AsDevice(device)->CreateTextureFromTexels(width, height, usage, format, pool, texels, texture);
}

UINT VostD3D8RasterThreads(IDirect3DDevice8* device) { return vost::d3d8::AsDevice(device)->Threads(); }
void VostD3D8RunParts(IDirect3DDevice8* device, UINT parts, void (*work)(void* context, UINT part), void* context) {
  vost::d3d8::AsDevice(device)->RunParts(parts, work, context);
}
// The matching release has to come from the same thread and on every path out, since other threads
// calling the device wait until then.
void VostD3D8HoldDevice(IDirect3DDevice8* device) { vost::d3d8::AsDevice(device)->Hold(); }
void VostD3D8LetGoDevice(IDirect3DDevice8* device) { vost::d3d8::AsDevice(device)->LetGo(); }
