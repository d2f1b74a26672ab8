// The Direct3D 8 objects: the factory, the device and its resources.
#pragma once

#include "platform/d3d8/D3D8Types.h"

struct IDirect3D8;
struct IDirect3DDevice8;
struct IDirect3DSurface8;
struct IDirect3DTexture8;
struct IDirect3DVertexBuffer8;

struct IDirect3D8 : IUnknown {
  virtual UINT STDMETHODCALLTYPE GetAdapterCount() = 0;
  virtual UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                      DWORD usage, D3DRESOURCETYPE resourceType,
                                                      D3DFORMAT checkFormat) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                                 DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters,
                                                 IDirect3DDevice8** device) = 0;
 protected:
  ~IDirect3D8() = default;
};

struct IDirect3DResource8 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) = 0;
  virtual D3DRESOURCETYPE STDMETHODCALLTYPE GetType() = 0;
 protected:
  ~IDirect3DResource8() = default;
};

struct IDirect3DBaseTexture8 : IDirect3DResource8 {
  virtual DWORD STDMETHODCALLTYPE GetLevelCount() = 0;
 protected:
  ~IDirect3DBaseTexture8() = default;
};

struct IDirect3DTexture8 : IDirect3DBaseTexture8 {
  virtual HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                             DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) = 0;
 protected:
  ~IDirect3DTexture8() = default;
};

struct IDirect3DSurface8 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRect() = 0;
 protected:
  ~IDirect3DSurface8() = default;
};

struct IDirect3DVertexBuffer8 : IDirect3DResource8 {
  virtual HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
 protected:
  ~IDirect3DVertexBuffer8() = default;
};

struct IDirect3DDevice8 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE TestCooperativeLevel() = 0;
  virtual UINT STDMETHODCALLTYPE GetAvailableTextureMem() = 0;
  virtual HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD bytes) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** direct3D) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* caps) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
  virtual HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destRect,
                                            HWND destWindowOverride, const void* dirtyRegion) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                                                  IDirect3DSurface8** backBuffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DTexture8** texture) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                       IDirect3DVertexBuffer8** buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                                       D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                                                       IDirect3DSurface8** surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                                       IDirect3DSurface8** surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                                              IDirect3DSurface8* destination, const POINT* destPoints) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* destination) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* renderTarget,
                                                    IDirect3DSurface8* depthStencil) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** renderTarget) = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginScene() = 0;
  virtual HRESULT STDMETHODCALLTYPE EndScene() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color,
                                          float z, DWORD stencil) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* material) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* material) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                         DWORD* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                         DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex,
                                                  UINT primitiveCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount,
                                                    const void* vertices, UINT stride) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* declaration, const DWORD* function,
                                                       DWORD* handle, DWORD usage) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* function, DWORD* handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) = 0;
 protected:
  ~IDirect3DDevice8() = default;
};

typedef IDirect3D8* LPDIRECT3D8;
typedef IDirect3DDevice8* LPDIRECT3DDEVICE8;
typedef IDirect3DSurface8* LPDIRECT3DSURFACE8;
typedef IDirect3DTexture8* LPDIRECT3DTEXTURE8;
typedef IDirect3DBaseTexture8* LPDIRECT3DBASETEXTURE8;
typedef IDirect3DVertexBuffer8* LPDIRECT3DVERTEXBUFFER8;

// Null when `sdkVersion` is not the one this layer implements.
IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion);

// This layer's own, beyond Direct3D: the device's raster threads (the calling thread counted), and
// other work run on them. VostD3D8RunParts calls work(context, part) once for every part below
// `parts`, on those threads, and returns when all are done; the work must not call the device.
UINT VostD3D8RasterThreads(IDirect3DDevice8* device);
void VostD3D8RunParts(IDirect3DDevice8* device, UINT parts, void (*work)(void* context, UINT part), void* context);

// The device's lock held by the calling thread from VostD3D8HoldDevice to the matching
// VostD3D8LetGoDevice (held as often as asked, let go as often): the device's calls in between take
// it again at the cost of a count instead of a lock each, for a caller making a run of calls (a
// draw's states, the draw and the states put back). Nothing in between may wait for another thread
// that calls the device.
void VostD3D8HoldDevice(IDirect3DDevice8* device);
void VostD3D8LetGoDevice(IDirect3DDevice8* device);

// Memory for a texture's level, filled before the texture is made (on any thread) and then taken
// whole by it, neither cleared nor copied: pictures converted where their memory is first touched,
// off the device's thread. VostD3D8NewTexels gives uninitialised memory with the pitch the level
// would have, or null for a size of 0 or a format that is not a colour format of this layer.
struct VostD3D8Texels;
VostD3D8Texels* VostD3D8NewTexels(D3DFORMAT format, UINT width, UINT height);
void VostD3D8DeleteTexels(VostD3D8Texels* texels);
BYTE* VostD3D8TexelBits(VostD3D8Texels* texels);
INT VostD3D8TexelPitch(const VostD3D8Texels* texels);
// The texels are written, and stay so until a texture takes them: what its first draw would work
// out about them (how far they are opaque) is worked out now, on the calling thread, while they are
// at hand.
void VostD3D8TexelsFilled(VostD3D8Texels* texels);
// CreateTexture with one level whose memory is `*texels`, of the same format and size: on success
// the texture owns it and `*texels` becomes null; otherwise (CreateTexture's answers, or texels of
// another format or size) it stays the caller's.
HRESULT VostD3D8CreateTextureFromTexels(IDirect3DDevice8* device, UINT width, UINT height, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, VostD3D8Texels** texels,
                                        IDirect3DTexture8** texture);
