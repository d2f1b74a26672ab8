// The wrapper of a window's Direct3D device: creation with its fallbacks, reset, loss and the
// restore protocol (D3DDevice.cpp); every state setter with its cache and the default state set
// (D3DDeviceStates.cpp); frame operations, render targets, drawing calls and resource factories
// (D3DDeviceFrame.cpp). Every operation holds the device lock and fails at once, unlogged, while
// the device is lost.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/graphics3d/D3DMatrix.h"
#include "sdk/graphics3d/D3DTexturePool.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CDirect3D8;
class CD3DDeviceCaps;
class CD3DSurface;
class CD3DTexture;
class CD3DVertexBuffer;
class ID3DTexture;

class CD3DViewport : public D3DVIEWPORT8 {
 public:
  CD3DViewport() : D3DVIEWPORT8{0, 0, 0, 0, 0.0f, 1.0f} {}
  virtual ~CD3DViewport() = default;
  CD3DViewport(const CD3DViewport&) = default;
  CD3DViewport& operator=(const CD3DViewport&) = default;
};

class CD3DMaterial : public D3DMATERIAL8 {
 public:
  CD3DMaterial() { Clear(); }
  virtual ~CD3DMaterial() = default;
  CD3DMaterial(const CD3DMaterial&) = default;
  CD3DMaterial& operator=(const CD3DMaterial&) = default;
  void Clear() { static_cast<D3DMATERIAL8&>(*this) = D3DMATERIAL8{}; }
};

inline constexpr int kTextureStageCount = 8;

class CD3DDevice {
 public:
  explicit CD3DDevice(CDirect3D8* owner);
  virtual ~CD3DDevice();
  CD3DDevice(const CD3DDevice&) = delete;
  CD3DDevice& operator=(const CD3DDevice&) = delete;

  // --- creation, reset, loss ---
  bool CreateDevice();
  bool CreateDeviceMode(int width, int height, int bitsPerPixel);
  bool ResetDevice(int width, int height, int bitsPerPixel);
  bool IsDeviceLost();
  bool IsNotResettable();
  bool IsValid();
  bool RestoreDevice();

  CDirect3D8* GetDirect3D8();
  CD3DDeviceCaps* GetDeviceCaps();
  IDirect3DDevice8* GetDirect3DDevice();
  bool IsUseZBuffer();
  SIZE GetScreenSize();
  D3DFORMAT GetBackBufferFormat();
  // Read by the main loop without the lock.
  bool IsVSync() const { return m_IsVSync; }
  // The device lock, for CD3DDeviceScopedLock.
  Thread::CCriticalSection* GetCriticalSection() { return &m_CriticalSection; }

  // --- states ---
  bool SetVertexShader(DWORD handle);
  bool SetVertexShaderConstant(const void* constants);
  bool SetPixelShader(DWORD handle);
  bool SetPixelShaderConstant(const void* constants, DWORD count);
  bool SetVertexBuffer(CD3DVertexBuffer* buffer);
  bool EnableDither(bool enable);
  bool EnableSpecular(bool enable);
  bool EnableAntialias(bool enable);
  bool SetShadeMode(D3DSHADEMODE shadeMode, D3DFILLMODE fillMode);
  bool SetRenderState(D3DCULL cullMode);
  bool EnableZBuffer(bool enable, bool write);
  bool SetZBufferFunc(D3DCMPFUNC func);
  bool EnableStencil(bool enable);
  bool EnableAlphaBlend(bool enable);
  bool SetAlphaBlendMode(D3DBLEND source, D3DBLEND destination);
  bool EnableAlphaBlendTest(bool enable);
  bool SetAlphaBlendTestFunc(BYTE reference, D3DCMPFUNC func);
  bool EnableLight(bool enable);
  bool SetLightAmbient(D3DCOLOR ambient);
  bool SetMaterial(const CD3DMaterial& material);
  bool SetTexture(DWORD stage, ID3DTexture* texture);
  bool SetTextureAddressMode(DWORD stage, D3DTEXTUREADDRESS u, D3DTEXTUREADDRESS v);
  bool SetTextureFilter(DWORD stage, D3DTEXTUREFILTERTYPE minFilter, D3DTEXTUREFILTERTYPE magFilter);
  bool SetTextureColorBlendMode(DWORD stage, D3DTEXTUREOP op, DWORD arg1);
  bool SetTextureAlphaBlendMode(DWORD stage, D3DTEXTUREOP op, DWORD arg1, DWORD arg2);
  bool EnableFog(bool enable);
  bool SetFogColor(D3DCOLOR color);
  bool SetFogRange(float start, float end, bool rangeFog);
  bool SetViewTransform(const D3DMATRIX* matrix);
  bool SetProjectionTransform(const D3DMATRIX* matrix);
  bool SetViewLookAt(const CVector3& eye, const CVector3& at, const CVector3& up);
  bool SetProjectionPerspective(float nearZ, float farZ, float fov);

  struct StageStates {
    D3DTEXTUREADDRESS m_AddressU, m_AddressV;
    D3DTEXTUREFILTERTYPE m_MinFilter, m_MagFilter;
    DWORD m_ColorOp, m_ColorArg1, m_ColorArg2, m_AlphaOp, m_AlphaArg1, m_AlphaArg2;
    bool operator==(const StageStates&) const = default;
  };
  // What a sequence of draws reads from the device besides the states it sets itself: every
  // stage's sampling and blending states and the render states that change pixels but that
  // draws seldom set (depth, stencil, alpha test, fog, dither, specular, antialias, shading and
  // fill). A sequence that sets every other state it uses draws alike under equal snapshots.
  struct PixelStates {
    StageStates stages[kTextureStageCount];
    bool zEnable, zWriteEnable;
    D3DCMPFUNC zFunc;
    bool stencilEnable;
    bool alphaTestEnable;
    D3DCMPFUNC alphaFunc;
    BYTE alphaRef;
    bool fogEnable;
    D3DCOLOR fogColor;
    float fogStart, fogEnd;
    bool rangeFogEnable;
    bool ditherEnable, specularEnable, antialiasEnable;
    D3DSHADEMODE shadeMode;
    D3DFILLMODE fillMode;
    bool operator==(const PixelStates&) const = default;
  };
  PixelStates GetPixelStates();

  D3DCULL GetRenderState();
  bool IsZBuffer();
  bool IsZBufferWrite();
  bool IsAlphaBlend();
  bool IsLight();
  ID3DTexture* GetTexture(DWORD stage);
  // Takes `texture` off every stage that holds it.
  void UnbindTexture(ID3DTexture* texture);
  CD3DVertexBuffer* GetVertexBuffer();
  DWORD GetVertexShader();
  DWORD GetPixelShader();

  // --- frame, targets, drawing, factories ---
  bool ClearTarget(D3DCOLOR color);
  bool ClearZBuffer(float z);
  bool BeginScene();
  bool EndScene();
  bool IsBeginScene();
  bool Present();
  bool PresentRect(int left, int top, int right, int bottom);
  bool ResourceManagerDiscardBytes();
  bool SetViewport(const CD3DViewport* viewport);
  CD3DViewport* GetViewport(CD3DViewport* out);
  bool DefaultViewport();
  bool SetRenderTarget(CD3DSurface* surface);
  bool SetRenderTargetAndZBuffer(CD3DSurface* surface, CD3DSurface* depth);
  bool SetRenderTargetTexture(ID3DTexture* texture);
  bool DefaultRenderTargetAndZBuffer();
  IDirect3DSurface8* GetBackBuffer();
  IDirect3DSurface8* GetRenderTargetSurface();
  IDirect3DSurface8* GetRenderZBufferSurface();
  bool CopyRects(IDirect3DSurface8* destination, IDirect3DSurface8* source, const POINT* destPoint,
                 const RECT* sourceRect);
  bool DrawPrimitive();
  bool DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);
  IDirect3DSurface8* CreateSurface(UINT width, UINT height, D3DFORMAT format);
  IDirect3DSurface8* CreateStencilSurface(UINT width, UINT height, D3DFORMAT format);
  // With `texels`, the level takes their memory, filled before (VostD3D8CreateTextureFromTexels):
  // they are the texture's once it is made.
  IDirect3DTexture8* CreateTexture(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, bool renderTarget,
                                   VostD3D8Texels** texels = nullptr);
  IDirect3DVertexBuffer8* CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  DWORD CreateVertexShader(const DWORD* declaration, const DWORD* function);
  bool DeleteVertexShader(DWORD handle);
  DWORD CreatePixelShader(const DWORD* function);
  bool DeletePixelShader(DWORD handle);
  // The device's texture pool, under the device lock, also while the device is lost.
  CD3DTexture* CreatePoolTexture(D3DFORMAT format, int width, int height);
  void ReleasePoolTexture(CD3DTexture* texture);
  // A texture kept in the pool by its last user for the next of its format and size.
  CD3DTexture* TakeKeptPoolTexture(D3DFORMAT format, int width, int height);
  void KeepPoolTexture(CD3DTexture* texture);

 private:
  // The device lock, held for a whole operation, and whether the device may be used under it:
  // every operation on the device does nothing while it is lost.
  struct UsableLock {
    Thread::CCriticalLock lock;
    bool usable;
    explicit operator bool() const { return usable; }
  };
  UsableLock _LockUsable();
  void _ReleaseDevice();
  bool _CreateWithFallbacks(D3DPRESENT_PARAMETERS* parameters);
  void _BuildPresentParameters(D3DPRESENT_PARAMETERS* parameters);
  SIZE _ClientSize();
  // Both 0 stand for the client size.
  void _ClientSizeIfZero(int* width, int* height);
  void _ClearStateCache();
  void _InitializeRenderState();
  void _LogFailure(const char* operation, const char* call, HRESULT result);
  bool _Check(const char* operation, const char* call, HRESULT result);
  bool _RenderState(const char* operation, D3DRENDERSTATETYPE state, const char* call, DWORD value);
  bool _StageState(const char* operation, DWORD stage, D3DTEXTURESTAGESTATETYPE type, const char* call, DWORD value);
  bool _SetTransform(const char* operation, D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
  bool _SetTargetSurface(const char* operation, IDirect3DSurface8* surface);

  Thread::CCriticalSection m_CriticalSection;
  CDirect3D8* m_Direct3D8;
  IDirect3DDevice8* m_D3DDevice;
  int m_ScreenWidth;
  int m_ScreenHeight;
  D3DFORMAT m_BackBufferFormat;
  int m_BitsPerPixel;
  bool m_IsBeginScene;
  volatile bool m_IsVSync;
  CD3DTexturePool m_TexturePool;

  // State cache.
  DWORD m_VertexShader;
  CD3DVertexBuffer* m_VertexBuffer;
  bool m_DitherEnable, m_SpecularEnable, m_AntialiasEnable;
  D3DSHADEMODE m_ShadeMode;
  D3DFILLMODE m_FillMode;
  D3DCULL m_CullMode;
  bool m_ZEnable, m_ZWriteEnable;
  D3DCMPFUNC m_ZFunc;
  bool m_StencilEnable, m_AlphaBlendEnable;
  D3DBLEND m_SrcBlend, m_DestBlend;
  bool m_AlphaTestEnable;
  D3DCMPFUNC m_AlphaFunc;
  BYTE m_AlphaRef;
  bool m_LightEnable;
  D3DCOLOR m_Ambient;
  CD3DMaterial m_Material;
  ID3DTexture* m_StageTexture[kTextureStageCount];
  StageStates m_Stage[kTextureStageCount];
  bool m_FogEnable;
  D3DCOLOR m_FogColor;
  float m_FogStart, m_FogEnd;
  bool m_RangeFogEnable;
  DWORD m_PixelShader;

  IDirect3DSurface8* m_DefaultRenderTarget;
  IDirect3DSurface8* m_DefaultZBuffer;
  CD3DViewport m_DefaultViewport;
  bool m_UseZBuffer;
  bool m_IsResetFailed;
};

// Holds the lock of the calling thread's device for its scope (nothing without a device).
// Threads other than the application thread take it before they create, fill or release a
// device resource, so a restore (which holds the device lock through its broadcasts) never
// meets them in the opposite lock order.
class CD3DDeviceScopedLock {
 public:
  CD3DDeviceScopedLock();
  ~CD3DDeviceScopedLock();
  CD3DDeviceScopedLock(const CD3DDeviceScopedLock&) = delete;
  CD3DDeviceScopedLock& operator=(const CD3DDeviceScopedLock&) = delete;

  // The device whose lock the calling thread holds through such a scope, else null. It stays
  // the thread's device while held (its window's entry is not removed under a draw), so the
  // look-up of the thread's device is not repeated for every call inside the scope.
  static CD3DDevice* HeldByThisThread();

 private:
  Thread::CCriticalSection* m_Section;
  CD3DDevice* m_OuterHeld;  // what this thread held before this scope
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
