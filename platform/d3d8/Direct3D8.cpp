/*
 * Implements the Direct3D 8 entry object: it describes a single adapter, answers format and
 * capability queries, and creates windowed devices. The class keeps no data of its own; display
 * modes and the DeviceProfile are fetched again on each call that needs them, so answers follow a
 * changed profile. CreateDevice reads the profile once, checks the request against it and passes
 * the same one to the Device. Two atomic counters beside the class let creation be refused on
 * demand and counted.
 */
#include <atomic>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/DeviceProfile.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/TestHooks.h"
#include "platform/win32/user/User.h"

namespace vost::d3d8 {
namespace {

// How many coming Direct3DCreate8 calls are still to return null.
std::atomic<int> g_RefusedCreations{0};
// Counts successful creations only; refused calls return before reaching it.
std::atomic<int> g_Creations{0};

// Every depth but 16 gives the 32-bit format. Modes filters the depths beforehand, whereas
// GetAdapterDisplayMode passes on whatever the display reports.
D3DFORMAT FormatOfDepth(DWORD bits) { return bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8; }

// The display's modes (from the window layer), 16- and 32-bit ones.
std::vector<D3DDISPLAYMODE> Modes() {
  std::vector<D3DDISPLAYMODE> modes;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // Enumeration ends when the call fails past the last mode. Skipped depths leave no gap, so an
  // index into this list is not the display's own mode index.
  for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i)
    if (mode.dmBitsPerPel == 16 || mode.dmBitsPerPel == 32)
      modes.push_back({mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency, FormatOfDepth(mode.dmBitsPerPel)});
  return modes;
}

class Direct3D8 final : public com::ComObject<com::Implements<IDirect3D8>> {
 public:
  UINT STDMETHODCALLTYPE GetAdapterCount() override { return 1; }

  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter) override {
    // Counts the same filtered list that EnumAdapterModes indexes, so indices from 0 to count - 1
    // are valid there while the display's modes stay the same.
    return adapter == 0 ? UINT(Modes().size()) : 0;
  }

  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    const std::vector<D3DDISPLAYMODE> modes = Modes();
    if (adapter != 0 || !out || mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return D3DERR_NOTAVAILABLE;
    *out = {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency, FormatOfDepth(mode.dmBitsPerPel)};
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT adapterFormat, DWORD usage,
                                              D3DRESOURCETYPE, D3DFORMAT checkFormat) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (adapterFormat != D3DFMT_X8R8G8B8 && adapterFormat != D3DFMT_R5G6B5) return D3DERR_NOTAVAILABLE;
    const PixelFormat* format = FindPixelFormat(checkFormat);
    const DeviceProfile p = GetProfile();
    // The null test comes first, so the shift is reached only for a format FindPixelFormat knows.
    // Bits count from format 20: D3DFMT_R5G6B5 is 23 and tests bit 3.
    if (!format || (p.refusedTextureFormats & (1u << (DWORD(checkFormat) - 20)))) return D3DERR_NOTAVAILABLE;
    // No depth buffers; render targets only in the 32-bit formats.
    if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && !format->IsArgb32()) return D3DERR_NOTAVAILABLE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    if (adapter != 0 || !caps || type == D3DDEVTYPE_SW) return D3DERR_INVALIDCALL;
    FillCaps(GetProfile(), type, caps);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override {
    // Cleared before the checks, so a refused creation leaves null in the caller's pointer rather
    // than an old value.
    if (device) *device = nullptr;
    if (adapter != 0 || !parameters || !device) return D3DERR_INVALIDCALL;
    const DeviceProfile p = GetProfile();
    // A pluggable software device is never registered here.
    if (type == D3DDEVTYPE_SW || (p.refusedDeviceTypes & (1u << type))) return D3DERR_NOTAVAILABLE;
    // FillCaps leaves out D3DDEVCAPS_HWTRANSFORMANDLIGHT under the same profile setting, so the
    // caps and this refusal must change together.
    if ((behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && !p.hardwareVertexProcessing)
      return D3DERR_INVALIDCALL;
    if (!parameters->Windowed) return D3DERR_NOTAVAILABLE;
    if (parameters->BackBufferFormat != D3DFMT_UNKNOWN && !FindPixelFormat(parameters->BackBufferFormat))
      return D3DERR_INVALIDCALL;
    // The device window wins over the focus window. Both may be null, and that is not refused
    // here.
    HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    *device = new Device(this, p, type, window, behaviorFlags, *parameters);
    return S_OK;
  }

};

}  // namespace

// Starts from zeroed caps, so a capability not set below is reported as absent. GetDeviceCaps
// passes the current profile, which is why two queries can differ.
void FillCaps(const DeviceProfile& profile, D3DDEVTYPE type, D3DCAPS8* caps) {
  *caps = D3DCAPS8{};
  caps->DeviceType = type;
  caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps->DevCaps = profile.hardwareVertexProcessing ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0;
  caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA |
                      (profile.squareOnly ? D3DPTEXTURECAPS_SQUAREONLY : 0) |
                      (profile.powerOfTwoOnly ? D3DPTEXTURECAPS_POW2 : 0);
  caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                            D3DPTFILTERCAPS_MAGFLINEAR;
  caps->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP;
  caps->SrcBlendCaps = caps->DestBlendCaps = 0x1FFF;
  caps->AlphaCmpCaps = 0xFF;
  caps->MaxTextureWidth = caps->MaxTextureHeight = profile.maxTextureSize;
  caps->MaxTextureRepeat = 8192;
  // A square has ratio 1. Otherwise the longest strip allowed is the largest side by one texel,
  // 2048 to 1 with the default profile.
  caps->MaxTextureAspectRatio = profile.squareOnly ? 1 : profile.maxTextureSize;
  caps->MaxVertexW = 1e10f;
  caps->GuardBandLeft = caps->GuardBandTop = -32768.0f;
  caps->GuardBandRight = caps->GuardBandBottom = 32767.0f;
  caps->FVFCaps = 8;  // texture coordinate sets
  caps->MaxTextureBlendStages = profile.maxTextureBlendStages;
  // Limited by kMaxStages as well, however many blend stages the profile names.
  caps->MaxSimultaneousTextures = std::min<DWORD>(profile.maxTextureBlendStages, kMaxStages);
  caps->MaxPrimitiveCount = 0xFFFFF;
  caps->MaxVertexIndex = 0xFFFFF;
  caps->MaxStreams = 1;
  caps->MaxStreamStride = 256;
  caps->VertexShaderVersion = profile.vertexShaderVersion;
  // The constant count, like MaxPixelShaderValue below, drops to 0 with its shader version, so a
  // card without shaders does not report limits for them.
  caps->MaxVertexShaderConst = profile.vertexShaderVersion ? kVertexConstants : 0;
  caps->PixelShaderVersion = profile.pixelShaderVersion;
  caps->MaxPixelShaderValue = profile.pixelShaderVersion ? 8.0f : 0.0f;
}

void RefuseDirect3DCreation(int count) { g_RefusedCreations = count; }

int Direct3DCreations() { return g_Creations; }

}  // namespace vost::d3d8

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
  // Checked before the refusals, so a call with the wrong SDK version does not use one up.
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  // A failed exchange reloads `left`, so callers racing here each take a separate refusal and the
  // count does not pass below 0. With a count of 2, two calls return null and the third creates an
  // object.
  for (int left = vost::d3d8::g_RefusedCreations; left > 0;)
    if (vost::d3d8::g_RefusedCreations.compare_exchange_weak(left, left - 1)) return nullptr;
  ++vost::d3d8::g_Creations;
  return new vost::d3d8::Direct3D8();
}
