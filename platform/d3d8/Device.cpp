#include "platform/d3d8/Device.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/win32/MachineProfile.h"
#include "platform/win32/user/Present.h"
#include "platform/win32/user/User.h"

namespace vost::d3d8 {
namespace {

constexpr DWORD kShaderHandleBit = 1;  // FVF codes never have bit 0 set

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

unsigned RasterThreads(const VostD3D8Profile& profile) {
  if (profile.rasterThreads) return profile.rasterThreads;
  return std::max(1u, std::thread::hardware_concurrency());
}

bool InsideSurface(const RECT& r, const D3DSURFACE_DESC& d) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= LONG(d.Width) &&
         r.bottom <= LONG(d.Height);
}

std::vector<float> MatrixFloats(const D3DMATRIX& m) { return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16); }

}  // namespace

Device* AsDevice(IDirect3DDevice8* device) { return static_cast<Device*>(device); }

Device::Device(IDirect3D8* direct3D, const VostD3D8Profile& profile, D3DDEVTYPE type, HWND window, DWORD behavior,
               const D3DPRESENT_PARAMETERS& parameters)
    : direct3D_(direct3D), profile_(profile), window_(window), queue_(RasterThreads(profile)) {
  direct3D_->AddRef();
  FillCaps(profile_, type, &caps_);
  ApplyPresentation(parameters);
  renderStates_[D3DRS_SOFTWAREVERTEXPROCESSING] = (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
}

Device::~Device() {
  Flush();
  ReleaseBindings();
  if (renderTarget_) renderTarget_->Release();
  if (backBuffer_) backBuffer_->Release();
  direct3D_->Release();
}

HRESULT Device::ApplyPresentation(const D3DPRESENT_PARAMETERS& parameters) {
  parameters_ = parameters;
  // A size of 0 takes the window's client area; without a window, the profile's window size.
  RECT client{0, 0, LONG(profile_.windowWidth), LONG(profile_.windowHeight)};
  if (window_ && (!GetClientRect(window_, &client) || client.right <= client.left || client.bottom <= client.top))
    client = {0, 0, LONG(profile_.windowWidth), LONG(profile_.windowHeight)};
  if (parameters_.BackBufferWidth == 0) parameters_.BackBufferWidth = UINT(client.right - client.left);
  if (parameters_.BackBufferHeight == 0) parameters_.BackBufferHeight = UINT(client.bottom - client.top);
  // The device draws in 32 bits; a 16-bit display still gets a 32-bit back buffer, which the
  // window layer shows like any other.
  const PixelFormat* asked = FindPixelFormat(parameters_.BackBufferFormat);
  if (!asked || !asked->IsArgb32()) parameters_.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (parameters_.BackBufferCount == 0) parameters_.BackBufferCount = 1;
  const PixelFormat* format = FindPixelFormat(parameters_.BackBufferFormat);
  if (backBuffer_) backBuffer_->Release();
  backBuffer_ = new Surface(this, nullptr, *format, parameters_.BackBufferWidth, parameters_.BackBufferHeight,
                            D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false, false);
  frontWidth_ = parameters_.BackBufferWidth;
  frontHeight_ = parameters_.BackBufferHeight;
  frontBuffer_.assign(size_t(frontWidth_) * frontHeight_, 0xFF000000u);
  display_ = CurrentDisplay();
  ResetStates();
  return S_OK;
}

void Device::ResetStates() {
  ReleaseBindings();
  std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
  renderStates_[D3DRS_ZENABLE] = parameters_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  renderStates_[D3DRS_FILLMODE] = D3DFILL_SOLID;
  renderStates_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  renderStates_[D3DRS_ZWRITEENABLE] = TRUE;
  renderStates_[D3DRS_LASTPIXEL] = TRUE;
  renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  renderStates_[D3DRS_CULLMODE] = D3DCULL_CCW;
  renderStates_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  renderStates_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  renderStates_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  renderStates_[D3DRS_CLIPPING] = TRUE;
  renderStates_[D3DRS_LIGHTING] = TRUE;
  renderStates_[D3DRS_COLORWRITEENABLE] = D3DCOLORWRITEENABLE_ALL;
  renderStates_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (DWORD s = 0; s < kMaxStages; ++s) {
    DWORD* st = stageStates_[s];
    std::fill(st, st + D3DTSS_COUNT_, 0u);
    st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    st[D3DTSS_TEXCOORDINDEX] = s;
    st[D3DTSS_ADDRESSU] = st[D3DTSS_ADDRESSV] = st[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    st[D3DTSS_MAGFILTER] = st[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    textureTransforms_[s] = Identity();
  }
  world_ = view_ = projection_ = Identity();
  material_ = {};
  vertexShader_ = pixelShader_ = 0;
  std::fill(std::begin(vertexConstants_), std::end(vertexConstants_), Float4{});
  pixelConstants_ = {};
  SetTarget(backBuffer_);
  inScene_ = false;
}

void Device::ReleaseBindings() {
  for (IDirect3DBaseTexture8*& texture : textures_) {
    if (texture) texture->Release();
    texture = nullptr;
  }
  if (stream_) stream_->Release();
  stream_ = nullptr;
  streamStride_ = 0;
}

void Device::SetTarget(Surface* target) {
  target->AddRef();
  if (renderTarget_) renderTarget_->Release();
  renderTarget_ = target;
  viewport_ = {0, 0, target->Desc().Width, target->Desc().Height, 0.0f, 1.0f};
}

void Device::Flush() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  queue_.Flush();
}

void Device::CountResource(D3DPOOL pool, int delta) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Whatever is about to be freed may still be read or written by recorded draws.
  if (delta < 0) queue_.Flush();
  if (pool == D3DPOOL_DEFAULT) defaultPoolResources_ += delta;
}

void Device::CountTextureMemory(int64_t delta) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  textureMemory_ += delta;
}

void Device::Record(const char* name, std::vector<DWORD> args, std::vector<float> floats, const void* bytes,
                    size_t byteCount) {
  if (!recording_) return;
  VostD3D8Call call{name, std::move(args), std::move(floats), {}};
  if (bytes) call.vertices.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + byteCount);
  calls_.push_back(std::move(call));
}

// --- loss and reset ---

Device::DisplayMode Device::CurrentDisplay() {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return {};
  return {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel, mode.dmDisplayFrequency};
}

void Device::CheckDisplay() {
  if (loss_ == Loss::kNone && !(CurrentDisplay() == display_)) {
    queue_.Flush();
    loss_ = Loss::kLost;
    lostByDisplay_ = true;
    inScene_ = false;
  }
  if (loss_ == Loss::kLost && lostByDisplay_ && !(window_ && IsIconic(window_))) loss_ = Loss::kNotReset;
}

HRESULT Device::TestCooperativeLevel() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CheckDisplay();
  switch (loss_) {
    case Loss::kLost: return D3DERR_DEVICELOST;
    case Loss::kNotReset: return D3DERR_DEVICENOTRESET;
    default: return S_OK;
  }
}

void Device::Lose(bool resettable) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  queue_.Flush();
  loss_ = resettable ? Loss::kNotReset : Loss::kLost;
  lostByDisplay_ = false;
  inScene_ = false;
}

void Device::AllowReset() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (loss_ == Loss::kLost) loss_ = Loss::kNotReset;
}

void Device::FailNextReset() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  failNextReset_ = true;
}

void Device::StartRecording() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  recording_ = true;
  calls_.clear();
}

std::vector<VostD3D8Call> Device::TakeRecording() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return std::move(calls_);
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!parameters || !parameters->Windowed) return D3DERR_INVALIDCALL;
  CheckDisplay();
  if (loss_ == Loss::kLost) return D3DERR_DEVICELOST;
  queue_.Flush();
  ReleaseBindings();
  SetTarget(backBuffer_);
  // The back buffer is held by the device and by itself as the render target; any other
  // reference, or any default-pool resource still alive, makes the reset fail as it must.
  const bool backBufferHeld = backBuffer_->References() > 2;
  if (failNextReset_ || defaultPoolResources_ > 0 || backBufferHeld) {
    failNextReset_ = false;
    loss_ = Loss::kNotReset;
    return D3DERR_INVALIDCALL;
  }
  if (parameters->BackBufferFormat != D3DFMT_UNKNOWN && !FindPixelFormat(parameters->BackBufferFormat))
    return D3DERR_INVALIDCALL;
  renderTarget_->Release();
  renderTarget_ = nullptr;
  ApplyPresentation(*parameters);
  loss_ = Loss::kNone;
  return S_OK;
}

// --- queries ---

UINT Device::GetAvailableTextureMem() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int64_t left = int64_t(VostGetTextureMemoryBytes()) - textureMemory_;
  return UINT(std::max<int64_t>(0, left));
}

HRESULT Device::ResourceManagerDiscardBytes(DWORD) { return S_OK; }

HRESULT Device::GetDirect3D(IDirect3D8** direct3D) {
  if (!direct3D) return D3DERR_INVALIDCALL;
  direct3D_->AddRef();
  *direct3D = direct3D_;
  return S_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return S_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) { return direct3D_->GetAdapterDisplayMode(0, mode); }

// --- frame ---

HRESULT Device::Present(const RECT* sourceRect, const RECT*, HWND destWindowOverride, const void*) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CheckDisplay();
  if (loss_ != Loss::kNone) return D3DERR_DEVICELOST;
  queue_.Flush();
  RECT area{0, 0, LONG(frontWidth_), LONG(frontHeight_)};
  if (sourceRect) {
    if (!InsideSurface(*sourceRect, backBuffer_->Desc())) return D3DERR_INVALIDCALL;
    area = *sourceRect;
  }
  PixelBuffer& pixels = backBuffer_->Pixels();
  for (LONG y = area.top; y < area.bottom; ++y)
    DecodeRow(pixels.Format(), pixels.Row(UINT(y)) + size_t(area.left) * 4,
              frontBuffer_.data() + size_t(y) * frontWidth_ + size_t(area.left), int(area.right - area.left));
  // Without a window (headless) the frame stays in memory, where GetFrontBuffer reads it.
  const HWND window = destWindowOverride ? destWindowOverride : window_;
  if (window)
    VostPresentToWindow(window, frontBuffer_.data(), int(frontWidth_), int(frontHeight_), int(frontWidth_ * 4),
                        parameters_.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC);
  return S_OK;
}

HRESULT Device::GetFrontBuffer(IDirect3DSurface8* destination) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Surface* target = AsSurface(destination);
  if (!target || target->Desc().Format != D3DFMT_A8R8G8B8 || target->Desc().Width < frontWidth_ ||
      target->Desc().Height < frontHeight_)
    return D3DERR_INVALIDCALL;
  queue_.Flush();
  for (UINT y = 0; y < frontHeight_; ++y)
    std::memcpy(target->Pixels().Row(y), frontBuffer_.data() + size_t(y) * frontWidth_, size_t(frontWidth_) * 4);
  target->Pixels().Changed();
  return S_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** backBuffer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!backBuffer || index != 0) return D3DERR_INVALIDCALL;
  backBuffer_->AddRef();
  *backBuffer = backBuffer_;
  return S_OK;
}

HRESULT Device::BeginScene() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return S_OK;
}

HRESULT Device::EndScene() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return S_OK;
}

HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Record("Clear", {count, flags, color});
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || (count && !rects)) return D3DERR_INVALIDCALL;
  if (loss_ != Loss::kNone || !(flags & D3DCLEAR_TARGET)) return S_OK;
  const TargetView target = renderTarget_->Pixels().Target();
  const PixelRect area{int(viewport_.X), int(viewport_.Y), int(viewport_.X + viewport_.Width),
                       int(viewport_.Y + viewport_.Height)};
  const uint32_t value = color | target.alphaOr;
  if (count == 0) queue_.AddClear(target, area, value);
  for (DWORD i = 0; i < count; ++i)
    queue_.AddClear(target, Intersect(area, {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom}), value);
  return S_OK;
}

// --- resources ---

HRESULT Device::CreateTexture(UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  const PixelFormat* info = FindPixelFormat(format);
  const bool refused = info && (profile_.refusedTextureFormats & (1u << (DWORD(format) - 20)));
  if (!info || refused || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  if (width > profile_.maxTextureSize || height > profile_.maxTextureSize) return D3DERR_INVALIDCALL;
  if (profile_.squareOnly && width != height) return D3DERR_INVALIDCALL;
  auto powerOfTwo = [](UINT v) { return (v & (v - 1)) == 0; };
  if (profile_.powerOfTwoOnly && (!powerOfTwo(width) || !powerOfTwo(height))) return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_RENDERTARGET) {
    if (pool != D3DPOOL_DEFAULT || !info->IsArgb32()) return D3DERR_INVALIDCALL;
  }
  if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
  const int64_t bytes = int64_t(width) * height * info->bytesPerPixel;
  if (pool == D3DPOOL_DEFAULT && bytes > int64_t(GetAvailableTextureMem())) return D3DERR_OUTOFVIDEOMEMORY;
  *texture = new Texture(this, *info, width, height, usage, pool);
  return S_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** buffer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!buffer || length == 0) return D3DERR_INVALIDCALL;
  *buffer = new VertexBuffer(this, length, usage, fvf, pool);
  return S_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, BOOL lockable,
                                   IDirect3DSurface8** surface) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const PixelFormat* info = FindPixelFormat(format);
  if (!surface || !info || !info->IsArgb32() || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, nullptr, *info, width, height, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, lockable, true);
  return S_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const PixelFormat* info = FindPixelFormat(format);
  if (!surface || !info || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, nullptr, *info, width, height, 0, D3DPOOL_SYSTEMMEM, true, true);
  return S_OK;
}

HRESULT Device::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                          IDirect3DSurface8* destination, const POINT* destPoints) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Surface* from = AsSurface(source);
  Surface* to = AsSurface(destination);
  if (!from || !to || from == to || from->Desc().Format != to->Desc().Format) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, LONG(from->Desc().Width), LONG(from->Desc().Height)};
  const UINT rectCount = sourceRects ? count : 1;
  for (UINT i = 0; i < rectCount; ++i) {
    const RECT r = sourceRects ? sourceRects[i] : whole;
    const POINT p = destPoints ? destPoints[i] : POINT{r.left, r.top};
    const RECT placed{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    if (!InsideSurface(r, from->Desc()) || !InsideSurface(placed, to->Desc())) return D3DERR_INVALIDCALL;
  }
  Record("CopyRects", {rectCount});
  queue_.Flush();
  const size_t bytesPerPixel = size_t(from->Pixels().Format().bytesPerPixel);
  for (UINT i = 0; i < rectCount; ++i) {
    const RECT r = sourceRects ? sourceRects[i] : whole;
    const POINT p = destPoints ? destPoints[i] : POINT{r.left, r.top};
    for (LONG y = r.top; y < r.bottom; ++y)
      std::memcpy(to->Pixels().Row(UINT(p.y + y - r.top)) + size_t(p.x) * bytesPerPixel,
                  from->Pixels().Row(UINT(y)) + size_t(r.left) * bytesPerPixel, size_t(r.right - r.left) * bytesPerPixel);
  }
  to->Pixels().Changed();
  return S_OK;
}

HRESULT Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8*) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Record("SetRenderTarget", {});
  if (!renderTarget) return S_OK;  // keeps the current target, as a null colour target does
  Surface* target = AsSurface(renderTarget);
  if (!target->IsRenderTarget()) return D3DERR_INVALIDCALL;
  queue_.Flush();
  SetTarget(target);
  return S_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** renderTarget) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!renderTarget) return D3DERR_INVALIDCALL;
  renderTarget_->AddRef();
  *renderTarget = renderTarget_;
  return S_OK;
}

// --- states ---

D3DMATRIX* Device::TransformSlot(D3DTRANSFORMSTATETYPE state) {
  switch (state) {
    case D3DTS_VIEW: return &view_;
    case D3DTS_PROJECTION: return &projection_;
    case D3DTS_WORLD: return &world_;
    default:
      if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kMaxStages) return &textureTransforms_[state - D3DTS_TEXTURE0];
      return nullptr;
  }
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  D3DMATRIX* slot = TransformSlot(state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *slot = *matrix;
  Record("SetTransform", {state}, MatrixFloats(*matrix));
  return S_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  D3DMATRIX* slot = TransformSlot(state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return S_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!viewport) return D3DERR_INVALIDCALL;
  Record("SetViewport", {viewport->X, viewport->Y, viewport->Width, viewport->Height}, {viewport->MinZ, viewport->MaxZ});
  const D3DSURFACE_DESC& d = renderTarget_->Desc();
  // As Direct3D: a viewport reaching outside the render target is refused.
  const uint64_t right = uint64_t(viewport->X) + viewport->Width, bottom = uint64_t(viewport->Y) + viewport->Height;
  if (right > d.Width || bottom > d.Height || viewport->MinZ < 0 || viewport->MaxZ > 1 || viewport->MinZ > viewport->MaxZ)
    return D3DERR_INVALIDCALL;
  viewport_ = *viewport;
  return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!material) return D3DERR_INVALIDCALL;
  material_ = *material;
  return S_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!material) return D3DERR_INVALIDCALL;
  *material = material_;
  return S_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (DWORD(state) >= D3DRS_COUNT_) return D3DERR_INVALIDCALL;
  Record("SetRenderState", {state, value});
  renderStates_[state] = value;
  return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (DWORD(state) >= D3DRS_COUNT_ || !value) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return S_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stage >= kMaxStages || !texture) return D3DERR_INVALIDCALL;
  *texture = textures_[stage];
  if (*texture) (*texture)->AddRef();
  return S_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
  Record("SetTexture", {stage, texture ? 1u : 0u});
  if (texture) texture->AddRef();
  if (textures_[stage]) textures_[stage]->Release();
  textures_[stage] = texture;
  return S_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stage >= kMaxStages || DWORD(type) >= D3DTSS_COUNT_ || !value) return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return S_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stage >= kMaxStages || DWORD(type) >= D3DTSS_COUNT_) return D3DERR_INVALIDCALL;
  Record("SetTextureStageState", {stage, type, value});
  stageStates_[stage][type] = value;
  return S_OK;
}

// --- drawing ---

std::shared_ptr<DrawState> Device::MakeDrawState(int texCoordSets) {
  auto state = std::make_shared<DrawState>();
  state->target = renderTarget_->Pixels().Target();
  state->scissor = {int(viewport_.X), int(viewport_.Y), int(viewport_.X + viewport_.Width),
                    int(viewport_.Y + viewport_.Height)};
  const int stages = int(std::min<DWORD>(caps_.MaxTextureBlendStages, kMaxStages));
  for (int s = 0; s < kMaxStages; ++s) {
    StageState& stage = state->stages[s];
    const DWORD* st = stageStates_[s];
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
    if (textures_[s]) stage.texture = static_cast<Texture*>(textures_[s])->Level().Pixels().Texels();
  }
  state->alphaTest = renderStates_[D3DRS_ALPHATESTENABLE] != 0;
  state->alphaFunc = renderStates_[D3DRS_ALPHAFUNC];
  state->alphaRef = renderStates_[D3DRS_ALPHAREF];
  state->blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
  state->srcBlend = renderStates_[D3DRS_SRCBLEND];
  state->destBlend = renderStates_[D3DRS_DESTBLEND];
  state->blendOp = renderStates_[D3DRS_BLENDOP];
  state->colorWriteMask = renderStates_[D3DRS_COLORWRITEENABLE];
  state->cullMode = renderStates_[D3DRS_CULLMODE];
  state->textureFactor = renderStates_[D3DRS_TEXTUREFACTOR];
  if (pixelShader_) state->pixelShader = pixelShaders_[pixelShader_];
  state->pixelConstants = pixelConstants_;
  state->texCoordSets = texCoordSets;
  return state;
}

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT count, const BYTE* data, UINT stride, UINT available) {
  if (!inScene_) return D3DERR_INVALIDCALL;
  if (loss_ != Loss::kNone) return S_OK;
  VertexPipeline pipeline;
  if (vertexShader_ & kShaderHandleBit) {
    auto found = vertexShaders_.find(vertexShader_);
    if (found == vertexShaders_.end()) return D3DERR_INVALIDCALL;
    pipeline.shader = found->second.get();
  } else {
    pipeline.fvf = vertexShader_;
    if ((pipeline.fvf & D3DFVF_POSITION_MASK) == 0) return D3DERR_INVALIDCALL;
  }
  pipeline.world = world_;
  pipeline.view = view_;
  pipeline.projection = projection_;
  pipeline.viewport = viewport_;
  pipeline.constants = vertexConstants_;
  ProcessedPrimitives primitives;
  if (!ProcessPrimitives(pipeline, type, count, data, stride, available, &primitives)) return D3DERR_INVALIDCALL;
  DrawCommand command{MakeDrawState(primitives.texCoordSets), std::move(primitives.triangles)};
  queue_.AddDraw(std::move(command));
  return S_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!stream_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
  const std::vector<BYTE>& bytes = stream_->Bytes();
  const size_t start = size_t(startVertex) * streamStride_;
  if (start >= bytes.size()) return D3DERR_INVALIDCALL;
  const UINT available = UINT((bytes.size() - start) / streamStride_);
  const UINT used = std::min<UINT>(available, type == D3DPT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2);
  Record("DrawPrimitive", {type, startVertex, primitiveCount, streamStride_}, {}, bytes.data() + start,
         size_t(used) * streamStride_);
  return Draw(type, primitiveCount, bytes.data() + start, streamStride_, available);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!vertices || stride == 0) return D3DERR_INVALIDCALL;
  const UINT count = type == D3DPT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2;
  Record("DrawPrimitiveUP", {type, primitiveCount, stride}, {}, vertices, size_t(count) * stride);
  return Draw(type, primitiveCount, static_cast<const BYTE*>(vertices), stride, count);
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stream != 0) return D3DERR_INVALIDCALL;
  Record("SetStreamSource", {stream, buffer ? 1u : 0u, stride});
  if (buffer) buffer->AddRef();
  if (stream_) stream_->Release();
  stream_ = static_cast<VertexBuffer*>(buffer);
  streamStride_ = stride;
  return S_OK;
}

// --- shaders ---

HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!handle || !function) return D3DERR_INVALIDCALL;
  auto shader = std::make_shared<VertexShaderObject>();
  if (!VertexDeclaration::Parse(declaration, &shader->declaration)) return D3DERR_INVALIDCALL;
  shader->program = ShaderProgram::Decode(function, nullptr);
  if (!shader->program || shader->program->IsPixelShader()) return D3DERR_INVALIDCALL;
  *handle = (nextShaderHandle_++ << 1) | kShaderHandleBit;
  vertexShaders_[*handle] = std::move(shader);
  return S_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Record("SetVertexShader", {handle});
  if ((handle & kShaderHandleBit) && !vertexShaders_.count(handle)) return D3DERR_INVALIDCALL;
  vertexShader_ = handle;
  return S_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = vertexShader_;
  return S_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!vertexShaders_.erase(handle)) return D3DERR_INVALIDCALL;
  if (vertexShader_ == handle) vertexShader_ = 0;
  return S_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!data || reg + count > kVertexConstants) return D3DERR_INVALIDCALL;
  std::memcpy(&vertexConstants_[reg], data, size_t(count) * sizeof(Float4));
  Record("SetVertexShaderConstant", {reg, count}, std::vector<float>(static_cast<const float*>(data),
                                                                     static_cast<const float*>(data) + 4 * count));
  return S_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* function, DWORD* handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!handle || !function) return D3DERR_INVALIDCALL;
  // Shaders newer than the profile's pixel shader version are refused, as by such a card.
  if (!IsPixelShaderVersion(function[0]) || caps_.PixelShaderVersion == 0 ||
      (function[0] & 0xFFFF) > (caps_.PixelShaderVersion & 0xFFFF))
    return D3DERR_INVALIDCALL;
  auto program = ShaderProgram::Decode(function, nullptr);
  if (!program) return D3DERR_INVALIDCALL;
  *handle = nextShaderHandle_++ << 1;
  pixelShaders_[*handle] = std::move(program);
  return S_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Record("SetPixelShader", {handle});
  if (handle && !pixelShaders_.count(handle)) return D3DERR_INVALIDCALL;
  pixelShader_ = handle;
  return S_OK;
}

HRESULT Device::GetPixelShader(DWORD* handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = pixelShader_;
  return S_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!pixelShaders_.erase(handle)) return D3DERR_INVALIDCALL;
  if (pixelShader_ == handle) pixelShader_ = 0;
  return S_OK;
}

HRESULT Device::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!data || reg + count > kPixelShaderConstants) return D3DERR_INVALIDCALL;
  std::memcpy(&pixelConstants_[reg], data, size_t(count) * 4 * sizeof(float));
  Record("SetPixelShaderConstant", {reg, count}, std::vector<float>(static_cast<const float*>(data),
                                                                    static_cast<const float*>(data) + 4 * count));
  return S_OK;
}

}  // namespace vost::d3d8

using vost::d3d8::AsDevice;

void VostD3D8LoseDevice(IDirect3DDevice8* device, BOOL resettable) { AsDevice(device)->Lose(resettable != FALSE); }
void VostD3D8AllowReset(IDirect3DDevice8* device) { AsDevice(device)->AllowReset(); }
void VostD3D8FailNextReset(IDirect3DDevice8* device) { AsDevice(device)->FailNextReset(); }
void VostD3D8StartRecording(IDirect3DDevice8* device) { AsDevice(device)->StartRecording(); }
std::vector<VostD3D8Call> VostD3D8TakeRecording(IDirect3DDevice8* device) { return AsDevice(device)->TakeRecording(); }
