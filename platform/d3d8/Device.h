// The software device: resources, states, drawing into memory and presentation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/d3d8/CommandQueue.h"
#include "platform/win32/com/ComObject.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/DeviceLoss.h"
#include "platform/d3d8/DeviceProfile.h"
#include "platform/d3d8/FrameDigest.h"
#include "platform/d3d8/FrameReuse.h"
#include "platform/d3d8/FrontPresenter.h"
#include "platform/d3d8/ResourceOwner.h"
#include "platform/d3d8/ShaderHandleTable.h"
#include "platform/d3d8/ShaderProgram.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/TestHooks.h"
#include "platform/d3d8/VertexProcessor.h"

namespace vost::d3d8 {

// A software Direct3D 8 device: calls set state or bind resources in its members, and drawing
// calls turn that state into a DrawState that is recorded instead of drawn at once. Flush runs
// what was recorded, so it has to come before any step that reads pixels or changes memory a
// recorded draw still uses. Resources reach the device through ResourceOwner, to ask for that
// flush and to keep its counts of pools and texture memory. One recursive mutex can be held across
// several calls through Hold and LetGo.
class VertexBuffer;

// Needs only a profile and a device type, so capabilities can be filled in before any Device
// exists.
void FillCaps(const DeviceProfile& profile, D3DDEVTYPE type, D3DCAPS8* caps);

// The first base is the COM side that applications see; the second is the narrow side that
// resources use to call back, so they need not know this class.
class Device final : public com::ComObject<com::Implements<IDirect3DDevice8>>, public ResourceOwner {
 public:
  Device(IDirect3D8* direct3D, const DeviceProfile& profile, D3DDEVTYPE type, HWND window, DWORD behavior,
         const D3DPRESENT_PARAMETERS& parameters);

  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
  HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD bytes) override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** direct3D) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* mode) override;
  // Under Direct3D 8 rules a reset can't succeed while default-pool resources are alive, which is
  // why CountResource keeps a count of them.
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                                    const void* dirtyRegion) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) override;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture8** texture) override;
  // CreateTexture whose level takes memory filled before (VostD3D8CreateTextureFromTexels).
  HRESULT CreateTextureFromTexels(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  VostD3D8Texels** texels, IDirect3DTexture8** texture);
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer8** buffer) override;
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                               D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                                               IDirect3DSurface8** surface) override;
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                               IDirect3DSurface8** surface) override;
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                                      IDirect3DSurface8* destination, const POINT* destPoints) override;
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* destination) override;
  // The bound target and the back buffer are held in separate members, so drawing can go to
  // another surface while the back buffer stays alive to be bound again and presented.
  HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** renderTarget) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* material) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  // The vertices belong to the caller, who may overwrite or free them as soon as this returns, so
  // a draw that runs later must not depend on that pointer.
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                            UINT stride) override;
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                               DWORD usage) override;
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override;
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* handle) override;
  HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD handle) override;
  // Registers are four floats wide and count is in registers: reg 4 with count 4 covers constants
  // 4 to 7 and reads 64 bytes from data.
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* function, DWORD* handle) override;
  HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD handle) override;
  HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* handle) override;
  HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD handle) override;
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) override;

  // Runs every recorded draw; called before any result is read.
  void Flush();
  // Called before the given pixels change, because draws recorded earlier must still see the old
  // contents.
  void FlushBeforeChange(const PixelBuffer& pixels) override;
  // The delta is signed so that creation and destruction share one path; each count in needs a
  // matching count out for the same pool, or the total drifts.
  void CountResource(D3DPOOL pool, int delta) override;
  void CountTextureMemory(int64_t delta) override;
  IDirect3DDevice8* Direct3DDevice() override { return this; }

  // The flag says whether the loss can be followed by a reset straight away; AllowReset is the
  // separate step for a loss that began without that.
  void Lose(bool resettable);
  void AllowReset();
  void FailNextReset();
  void StartRecording();
  std::vector<RecordedCall> TakeRecording();
  FrameShortcutCount ShortcutCounts();
  int EarlyRasterStarts();
  int SharedRasterFlushes();
  int FramesWrittenIntoWindows();
  UINT Threads() const { return UINT(m_Queue.Threads()); }
  // A plain function pointer with a context, so no callable object has to be kept alive; the
  // context is shared by the parts and the index tells them apart.
  void RunParts(UINT parts, void (*work)(void* context, UINT part), void* context);
  // Keeps other threads out over a series of calls. The holding thread can still call methods that
  // lock, since the mutex is recursive.
  void Hold() { m_Mutex.lock(); }
  // Must run on the thread that called Hold, once for each Hold: after two Holds, the first LetGo
  // still leaves the mutex locked.
  void LetGo() { m_Mutex.unlock(); }

 private:
  // The format of a texture CreateTexture may make, or null.
  const PixelFormat* CreatableFormat(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  // Loses the device where the display's mode changed since it was made or reset.
  void CheckDisplay();

  // Private, so outside code can neither delete a Device nor place one on the stack; its life ends
  // through the reference count.
  ~Device() override;
  HRESULT ApplyPresentation(const D3DPRESENT_PARAMETERS& parameters);
  // Zeroed arrays are not enough as a starting state: Direct3D defaults include nonzero values,
  // such as a less-or-equal depth test and identity transforms.
  void ResetStates();
  // Dropping a last reference here can destroy the resource, which then calls back into
  // CountResource.
  void ReleaseBindings();
  void SetTarget(Surface* target);
  // The count is in primitives: 2 triangles take 6 vertices as a list but 4 as a strip, so at a
  // stride of 24 they span 144 or 96 bytes. The available argument carries the limit of the data.
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT count, const BYTE* data, UINT stride, UINT available);
  // Returned by value, so later Set calls write to the members and not to this result.
  DrawState MakeDrawState(int texCoordSets);
  // The digest of a draw about to be recorded.
  uint64_t DigestDraw(const DrawState& state);
  // Keeps the call when recording; builds nothing otherwise (the setters are on the frame path).
  void Record(const char* name, std::initializer_list<DWORD> args, std::span<const float> floats = {},
              const void* bytes = nullptr, size_t byteCount = 0);
  // Transform state numbers are sparse (view is 2, the first texture 16, the first world matrix
  // 256), so they can't index one small array directly.
  D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state);

  // Recursive: dropping a bound resource under it (SetTexture, SetStreamSource, Reset) can
  // destroy the resource, which counts itself out through CountResource on the same thread.
  std::recursive_mutex m_Mutex;
  // An owning reference, so the parent object outlives the device.
  com::ComPtr<IDirect3D8> m_Direct3D;
  DeviceProfile m_Profile;
  D3DCAPS8 m_Caps;
  HWND m_Window;
  D3DPRESENT_PARAMETERS m_Parameters{};
  com::ComPtr<Surface> m_BackBuffer;
  com::ComPtr<Surface> m_RenderTarget;

  // Indexed by the state's own number, so a number from the caller must be below D3DRS_COUNT_
  // before it is used here.
  DWORD m_RenderStates[D3DRS_COUNT_]{};
  DWORD m_StageStates[kMaxStages][D3DTSS_COUNT_]{};
  // Owning references: a bound texture stays alive even after the application releases its own.
  com::ComPtr<IDirect3DBaseTexture8> m_Textures[kMaxStages];
  D3DMATRIX m_World{}, m_View{}, m_Projection{}, m_TextureTransforms[kMaxStages]{};
  D3DVIEWPORT8 m_Viewport{};
  D3DMATERIAL8 m_Material{};
  com::ComPtr<VertexBuffer> m_Stream;
  UINT m_StreamStride = 0;
  Float4 m_VertexConstants[kVertexConstants]{};
  std::array<std::array<float, 4>, kPixelShaderConstants> m_PixelConstants{};
  // SetVertexShader accepts vertex format codes and shader handles in the same DWORD, so these
  // handles carry a marking bit; pixel shader handles share their range with nothing and need
  // none.
  ShaderHandleTable<VertexShaderObject> m_VertexShaders{kVertexShaderHandleBit};
  ShaderHandleTable<const ShaderProgram> m_PixelShaders{0};
  DWORD m_NextShaderHandle = 1;

  // Declared after the surfaces, textures and stream, so it is destroyed before them; moving it
  // above them would reverse that.
  CommandQueue m_Queue;
  FrameReuse m_Reuse;
  // The states' own digests, which draws mostly repeat.
  RepeatedBlockDigest m_RenderStatesDigest, m_StageStatesDigest, m_PixelConstantsDigest;
  FrontPresenter m_Presenter;
  ProcessedPrimitives m_Primitives;  // the last draw's, kept for their buffers
  bool m_InScene = false;
  DeviceLoss m_Loss;
  int m_DefaultPoolResources = 0;
  int64_t m_TextureMemory = 0;
  bool m_Recording = false;
  std::vector<RecordedCall> m_Calls;
};

// The way back from the public interface to this class; Direct3DDevice goes the other way.
Device* AsDevice(IDirect3DDevice8* device);

}  // namespace vost::d3d8
