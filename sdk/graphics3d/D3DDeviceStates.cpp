/*
 * Sets the Direct3D 8 pipeline states and remembers them in member fields. A setter takes the
 * device lock, makes its call through _Check, directly or by way of _RenderState, _StageState or
 * _SetTransform, and then records the value. Getters and GetPixelStates answer from those fields
 * without asking Direct3D. _ClearStateCache resets the fields alone, whereas
 * _InitializeRenderState runs the setters so that device and fields start from the same known
 * values. Methods call each other with the lock held, so it must be re-entrant.
 */
#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DVertexBuffer.h"
#include "sdk/graphics3d/Direct3D8.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Every setter: the device lock for the whole operation; nothing at all while the device is
// lost; the value passed to Direct3D every time (the cache never suppresses a call); a failed
// call logged with its state's name, its cache entry left as it was.
namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// Direct3D 8 takes float states as a DWORD holding the float's bit pattern. A plain conversion
// would pass the wrong number: 1.0f must arrive as 0x3F800000, not as 1. memcpy copies the bits
// without breaking the aliasing rules.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

void CD3DDevice::_LogFailure(const char* operation, const char* call, HRESULT result) {
  // The string returned by D3DErrorString is a temporary that lives until the end of this
  // statement, so its c_str() stays valid during the log call.
  DebugLog("CD3DDevice::%s() %sに失敗[APIReturnValue:%s]", operation, call, D3DErrorString(result).c_str());
}

// The Direct3D call is an argument, so it has already run when this begins. SUCCEEDED accepts any
// non-negative HRESULT, including success codes other than S_OK.
bool CD3DDevice::_Check(const char* operation, const char* call, HRESULT result) {
  if (SUCCEEDED(result)) return true;
  _LogFailure(operation, call, result);
  return false;
}

// Neither locks nor records anything: the caller must hold a usable lock and update its own field
// after a true result. _StageState follows the same rule.
bool CD3DDevice::_RenderState(const char* operation, D3DRENDERSTATETYPE state, const char* call, DWORD value) {
  return _Check(operation, call, m_D3DDevice->SetRenderState(state, value));
}

bool CD3DDevice::_StageState(const char* operation, DWORD stage, D3DTEXTURESTAGESTATETYPE type, const char* call,
                             DWORD value) {
  return _Check(operation, call, m_D3DDevice->SetTextureStageState(stage, type, value));
}

// Unlike the two helpers above, this takes the lock itself. Matrices aren't recorded, so they
// can't be read back from the fields.
bool CD3DDevice::_SetTransform(const char* operation, D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return _Check(operation, "SetTransform()", m_D3DDevice->SetTransform(type, matrix));
}

bool CD3DDevice::SetVertexShader(DWORD handle) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // 0 means "no shader": nothing to tell Direct3D.
  if (handle != 0 && !_Check("SetVertexShader", "SetVertexShader()", m_D3DDevice->SetVertexShader(handle)))
    return false;
  // For 0 just this field changes; Direct3D keeps the shader it had until a nonzero handle is set.
  m_VertexShader = handle;
  return true;
}

bool CD3DDevice::SetVertexShaderConstant(const void* constants) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // Fills six registers starting at register 0. A register holds four floats, so constants must
  // point to at least 24 floats, or 96 bytes.
  return _Check("SetVertexShaderConstant", "SetVertexShaderConstant()",
                m_D3DDevice->SetVertexShaderConstant(0, constants, 6));
}

bool CD3DDevice::SetPixelShader(DWORD handle) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // Here 0 does go to Direct3D, where it switches pixel shaders off and returns to the texture
  // stage states.
  if (!_Check("SetPixelShader", "SetPixelShader()", m_D3DDevice->SetPixelShader(handle))) return false;
  m_PixelShader = handle;
  return true;
}

// count is in registers of four floats, not in bytes: a count of 2 reads 32 bytes from constants.
bool CD3DDevice::SetPixelShaderConstant(const void* constants, DWORD count) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return _Check("SetPixelShaderConstant", "SetPixelShaderConstant()",
                m_D3DDevice->SetPixelShaderConstant(0, constants, count));
}

bool CD3DDevice::SetVertexBuffer(CD3DVertexBuffer* buffer) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // Emptied before the device check, so after any failure DrawPrimitive refuses to draw instead of
  // using a buffer that may not be bound. This is an exception to the rule that a failed call
  // leaves its field alone.
  m_VertexBuffer = nullptr;
  if (!IsValid()) return false;
  // A null buffer is a valid request: it unbinds stream 0 with a stride of 0. The stride otherwise
  // comes from the buffer, so it always matches the vertices being bound.
  IDirect3DVertexBuffer8* d3dBuffer = buffer ? buffer->m_D3DVertexBuffer : nullptr;
  const UINT stride = buffer ? buffer->m_VertexSize : 0;
  if (!_Check("SetVertexBuffer", "SetStreamSource()", m_D3DDevice->SetStreamSource(0, d3dBuffer, stride)))
    return false;
  m_VertexBuffer = buffer;
  return true;
}

// Generates a complete on/off setter. The # operator turns the method and state names into the log
// text, so the names in the log can't drift from the code.
#define VOST_BOOL_STATE_SETTER(Name, State, Member)                                             \
  bool CD3DDevice::Name(bool enable) {                                                          \
    const UsableLock lock = _LockUsable();                                                      \
    if (!lock) return false;                                                                    \
    if (!_RenderState(#Name, State, "SetRenderState(" #State ")", enable ? TRUE : FALSE)) return false; \
    Member = enable;                                                                            \
    return true;                                                                                \
  }

// For example, EnableDither(true) sends TRUE for D3DRS_DITHERENABLE, sets m_DitherEnable after
// success, and on failure logs the call as SetRenderState(D3DRS_DITHERENABLE).
VOST_BOOL_STATE_SETTER(EnableDither, D3DRS_DITHERENABLE, m_DitherEnable)
VOST_BOOL_STATE_SETTER(EnableSpecular, D3DRS_SPECULARENABLE, m_SpecularEnable)
VOST_BOOL_STATE_SETTER(EnableAntialias, D3DRS_EDGEANTIALIAS, m_AntialiasEnable)
VOST_BOOL_STATE_SETTER(EnableStencil, D3DRS_STENCILENABLE, m_StencilEnable)
VOST_BOOL_STATE_SETTER(EnableAlphaBlend, D3DRS_ALPHABLENDENABLE, m_AlphaBlendEnable)
VOST_BOOL_STATE_SETTER(EnableAlphaBlendTest, D3DRS_ALPHATESTENABLE, m_AlphaTestEnable)
VOST_BOOL_STATE_SETTER(EnableLight, D3DRS_LIGHTING, m_LightEnable)
VOST_BOOL_STATE_SETTER(EnableFog, D3DRS_FOGENABLE, m_FogEnable)
#undef VOST_BOOL_STATE_SETTER

// One state from its value and its cache entry.
#define VOST_STATE_STEP(Operation, State, Value, Member)                          \
  if (!_RenderState(Operation, State, "SetRenderState(" #State ")", DWORD(Value))) \
    return false;                                                                 \
  Member = Value

bool CD3DDevice::SetShadeMode(D3DSHADEMODE shadeMode, D3DFILLMODE fillMode) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // Each step returns on failure. If the fill mode fails, the new shade mode stays set and
  // recorded, so false can mean a half-applied change, though the fields still match what Direct3D
  // accepted. The other setters with several steps behave alike.
  VOST_STATE_STEP("SetShadeMode", D3DRS_SHADEMODE, shadeMode, m_ShadeMode);
  VOST_STATE_STEP("SetShadeMode", D3DRS_FILLMODE, fillMode, m_FillMode);
  return true;
}

// Despite its general name, this sets the cull mode alone.
bool CD3DDevice::SetRenderState(D3DCULL cullMode) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STATE_STEP("SetRenderState", D3DRS_CULLMODE, cullMode, m_CullMode);
  return true;
}

bool CD3DDevice::EnableZBuffer(bool enable, bool write) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // No automatic depth buffer: the depth test and depth writes stay off whatever is asked.
  if (!m_UseZBuffer) enable = write = false;
  if (!_RenderState("EnableZBuffer", D3DRS_ZENABLE, "SetRenderState(D3DRS_ZENABLE)", enable ? D3DZB_TRUE : D3DZB_FALSE))
    return false;
  // Recorded between the two calls, so that a failure of the write state doesn't lose the depth
  // test value already in effect. The fields hold the values after the override above, so
  // IsZBuffer can return false after a request for true.
  m_ZEnable = enable;
  VOST_STATE_STEP("EnableZBuffer", D3DRS_ZWRITEENABLE, write, m_ZWriteEnable);
  return true;
}

bool CD3DDevice::SetZBufferFunc(D3DCMPFUNC func) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STATE_STEP("SetZBufferFunc", D3DRS_ZFUNC, func, m_ZFunc);
  return true;
}

// Chooses the blend factors only; they take effect while EnableAlphaBlend is on.
bool CD3DDevice::SetAlphaBlendMode(D3DBLEND source, D3DBLEND destination) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STATE_STEP("SetAlphaBlendMode", D3DRS_SRCBLEND, source, m_SrcBlend);
  VOST_STATE_STEP("SetAlphaBlendMode", D3DRS_DESTBLEND, destination, m_DestBlend);
  return true;
}

bool CD3DDevice::SetAlphaBlendTestFunc(BYTE reference, D3DCMPFUNC func) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STATE_STEP("SetAlphaBlendTestFunc", D3DRS_ALPHAREF, reference, m_AlphaRef);
  VOST_STATE_STEP("SetAlphaBlendTestFunc", D3DRS_ALPHAFUNC, func, m_AlphaFunc);
  return true;
}

bool CD3DDevice::SetLightAmbient(D3DCOLOR ambient) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STATE_STEP("SetLightAmbient", D3DRS_AMBIENT, ambient, m_Ambient);
  return true;
}

bool CD3DDevice::SetFogColor(D3DCOLOR color) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STATE_STEP("SetFogColor", D3DRS_FOGCOLOR, color, m_FogColor);
  return true;
}

bool CD3DDevice::SetFogRange(float start, float end, bool rangeFog) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // Both distances go through FloatBits, as a DWORD cast would cut 0.5 down to 0.
  if (!_RenderState("SetFogRange", D3DRS_FOGSTART, "SetRenderState(D3DRS_FOGSTART)", FloatBits(start))) return false;
  m_FogStart = start;
  if (!_RenderState("SetFogRange", D3DRS_FOGEND, "SetRenderState(D3DRS_FOGEND)", FloatBits(end))) return false;
  m_FogEnd = end;
  VOST_STATE_STEP("SetFogRange", D3DRS_RANGEFOGENABLE, rangeFog, m_RangeFogEnable);
  return true;
}
#undef VOST_STATE_STEP

bool CD3DDevice::SetMaterial(const CD3DMaterial& material) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // Stored before the call, because Direct3D is given the address of this field. After a failure
  // the field therefore holds the new material.
  m_Material = material;
  return _Check("SetMaterial", "SetMaterial()", m_D3DDevice->SetMaterial(&m_Material));
}

bool CD3DDevice::SetTexture(DWORD stage, ID3DTexture* texture) {
  // The stage indexes m_StageTexture, so it is checked before anything else is touched.
  if (stage >= kTextureStageCount) return false;
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // Emptied first, so a failed call leaves the stage recorded as having no texture.
  m_StageTexture[stage] = nullptr;
  IDirect3DTexture8* d3dTexture = texture ? texture->GetD3DTexture() : nullptr;
  if (!_Check("SetTexture", "SetTexture()", m_D3DDevice->SetTexture(stage, d3dTexture))) return false;
  // A plain pointer that keeps no reference to the wrapper, so UnbindTexture should be called
  // before a texture goes away.
  m_StageTexture[stage] = texture;
  return true;
}

// One stage state from its value and its cache entry.
#define VOST_STAGE_STEP(Operation, Type, Value, Member)                                     \
  if (!_StageState(Operation, stage, Type, "SetTextureStageState(" #Type ")", DWORD(Value))) \
    return false;                                                                           \
  m_Stage[stage].Member = Value

// The stage indexes m_Stage directly in all the stage setters below, so it must be under
// kTextureStageCount.
bool CD3DDevice::SetTextureAddressMode(DWORD stage, D3DTEXTUREADDRESS u, D3DTEXTUREADDRESS v) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STAGE_STEP("SetTextureAddressMode", D3DTSS_ADDRESSU, u, m_AddressU);
  VOST_STAGE_STEP("SetTextureAddressMode", D3DTSS_ADDRESSV, v, m_AddressV);
  return true;
}

bool CD3DDevice::SetTextureFilter(DWORD stage, D3DTEXTUREFILTERTYPE minFilter, D3DTEXTUREFILTERTYPE magFilter) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STAGE_STEP("SetTextureFilter", D3DTSS_MINFILTER, minFilter, m_MinFilter);
  VOST_STAGE_STEP("SetTextureFilter", D3DTSS_MAGFILTER, magFilter, m_MagFilter);
  return true;
}

bool CD3DDevice::SetTextureColorBlendMode(DWORD stage, D3DTEXTUREOP op, DWORD arg1) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STAGE_STEP("SetTextureColorBlendMode", D3DTSS_COLOROP, op, m_ColorOp);
  VOST_STAGE_STEP("SetTextureColorBlendMode", D3DTSS_COLORARG1, arg1, m_ColorArg1);
  // The second argument is fixed to the result of the previous stage; at stage 0 Direct3D takes
  // the diffuse colour for it. The alpha counterpart lets the caller choose.
  VOST_STAGE_STEP("SetTextureColorBlendMode", D3DTSS_COLORARG2, D3DTA_CURRENT, m_ColorArg2);
  return true;
}

bool CD3DDevice::SetTextureAlphaBlendMode(DWORD stage, D3DTEXTUREOP op, DWORD arg1, DWORD arg2) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  VOST_STAGE_STEP("SetTextureAlphaBlendMode", D3DTSS_ALPHAOP, op, m_AlphaOp);
  VOST_STAGE_STEP("SetTextureAlphaBlendMode", D3DTSS_ALPHAARG1, arg1, m_AlphaArg1);
  VOST_STAGE_STEP("SetTextureAlphaBlendMode", D3DTSS_ALPHAARG2, arg2, m_AlphaArg2);
  return true;
}
#undef VOST_STAGE_STEP

bool CD3DDevice::SetViewTransform(const D3DMATRIX* matrix) {
  return _SetTransform("SetViewTransform", D3DTS_VIEW, matrix);
}

bool CD3DDevice::SetProjectionTransform(const D3DMATRIX* matrix) {
  return _SetTransform("SetProjectionTransform", D3DTS_PROJECTION, matrix);
}

bool CD3DDevice::SetViewLookAt(const CVector3& eye, const CVector3& at, const CVector3& up) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  D3DMATRIX view;
  // MatrixLookAt returns the matrix it filled. A local is enough, since Direct3D copies the matrix
  // during the call.
  return SetViewTransform(MatrixLookAt(&view, eye, at, up));
}

bool CD3DDevice::SetProjectionPerspective(float nearZ, float farZ, float fov) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  RECT client{};
  // The window's present client size shapes the projection, so after a resize this must be called
  // again for the picture to keep its proportions.
  GetClientRect(AppFrame::GetCurrentAppHWnd(), &client);
  D3DMATRIX projection;
  return SetProjectionTransform(
      MatrixPerspective(&projection, nearZ, farZ, fov, client.right - client.left, client.bottom - client.top));
}

// These getters take the plain lock, so they answer even while the device is lost, with the last
// recorded value.
#define VOST_CACHE_GETTER(Type, Name, Member)        \
  Type CD3DDevice::Name() {                          \
    Thread::CCriticalLock lock(&m_CriticalSection); \
    return Member;                                   \
  }

VOST_CACHE_GETTER(D3DCULL, GetRenderState, m_CullMode)
VOST_CACHE_GETTER(bool, IsZBuffer, m_ZEnable)
VOST_CACHE_GETTER(bool, IsZBufferWrite, m_ZWriteEnable)
VOST_CACHE_GETTER(bool, IsAlphaBlend, m_AlphaBlendEnable)
VOST_CACHE_GETTER(bool, IsLight, m_LightEnable)
VOST_CACHE_GETTER(CD3DVertexBuffer*, GetVertexBuffer, m_VertexBuffer)
VOST_CACHE_GETTER(DWORD, GetVertexShader, m_VertexShader)
VOST_CACHE_GETTER(DWORD, GetPixelShader, m_PixelShader)
#undef VOST_CACHE_GETTER

ID3DTexture* CD3DDevice::GetTexture(DWORD stage) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  return stage < kTextureStageCount ? m_StageTexture[stage] : nullptr;
}

// A texture can be bound to several stages at once, so the loop goes through them all instead of
// stopping at the first match.
void CD3DDevice::UnbindTexture(ID3DTexture* texture) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  for (DWORD stage = 0; stage < kTextureStageCount; ++stage)
    if (m_StageTexture[stage] == texture) SetTexture(stage, nullptr);
}

// Copies the fields under a single lock, so the snapshot can't mix values from before and after
// another thread's setter. Blend factors, lighting and bound textures aren't part of it.
CD3DDevice::PixelStates CD3DDevice::GetPixelStates() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  PixelStates states{};
  std::copy(std::begin(m_Stage), std::end(m_Stage), std::begin(states.stages));
  states.zEnable = m_ZEnable;
  states.zWriteEnable = m_ZWriteEnable;
  states.zFunc = m_ZFunc;
  states.stencilEnable = m_StencilEnable;
  states.alphaTestEnable = m_AlphaTestEnable;
  states.alphaFunc = m_AlphaFunc;
  states.alphaRef = m_AlphaRef;
  states.fogEnable = m_FogEnable;
  states.fogColor = m_FogColor;
  states.fogStart = m_FogStart;
  states.fogEnd = m_FogEnd;
  states.rangeFogEnable = m_RangeFogEnable;
  states.ditherEnable = m_DitherEnable;
  states.specularEnable = m_SpecularEnable;
  states.antialiasEnable = m_AntialiasEnable;
  states.shadeMode = m_ShadeMode;
  states.fillMode = m_FillMode;
  return states;
}

// Makes no Direct3D calls and takes no lock, so the caller has to hold it. The modes become 0,
// which these Direct3D enumerations don't define, so a cleared field can't be mistaken for a
// chosen mode. m_Material alone keeps its value. A new cached state needs a line here as well.
void CD3DDevice::_ClearStateCache() {
  const CD3DMaterial material = m_Material;
  m_VertexShader = 0;
  m_VertexBuffer = nullptr;
  m_DitherEnable = m_SpecularEnable = m_AntialiasEnable = false;
  m_ShadeMode = D3DSHADEMODE(0);
  m_FillMode = D3DFILLMODE(0);
  m_CullMode = D3DCULL(0);
  m_ZEnable = m_ZWriteEnable = false;
  m_ZFunc = D3DCMPFUNC(0);
  m_StencilEnable = m_AlphaBlendEnable = false;
  m_SrcBlend = m_DestBlend = D3DBLEND(0);
  m_AlphaTestEnable = false;
  m_AlphaFunc = D3DCMPFUNC(0);
  m_AlphaRef = 0;
  m_LightEnable = false;
  m_Ambient = 0;
  m_Material = material;
  for (ID3DTexture*& texture : m_StageTexture) texture = nullptr;
  for (StageStates& stage : m_Stage) stage = StageStates{};
  m_FogEnable = false;
  m_FogColor = 0;
  m_FogStart = m_FogEnd = 0.0f;
  m_RangeFogEnable = false;
  m_PixelShader = 0;
}

// Runs every setter with a starting value under one lock, so other threads don't see a partly
// initialised device. Results are ignored: a failed step is logged by its setter and the rest
// still run. The device must already be usable, or the setters return without doing anything.
void CD3DDevice::_InitializeRenderState() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  constexpr D3DCOLOR kOpaqueBlack = 0xff000000;
  EnableZBuffer(false, false);
  EnableStencil(false);
  ClearTarget(kOpaqueBlack);
  // 1.0 is the farthest depth. Without a depth buffer this step does nothing.
  ClearZBuffer(1.0f);
  SetVertexShader(0);
  SetVertexBuffer(nullptr);
  EnableDither(false);
  EnableSpecular(false);
  EnableAntialias(false);
  SetShadeMode(D3DSHADE_GOURAUD, D3DFILL_SOLID);
  SetRenderState(D3DCULL_CCW);
  // Looks from the origin along positive z, with y pointing up.
  SetViewLookAt(CVector3{0, 0, 0}, CVector3{0, 0, 1}, CVector3{0, 1, 0});
  // 0.7853982 is a quarter of pi, which is 45 degrees in radians.
  SetProjectionPerspective(100.0f, 1000.0f, 0.7853982f);
  SetZBufferFunc(D3DCMP_LESSEQUAL);
  EnableAlphaBlend(false);
  // One times the source plus zero times the destination: the new pixel simply replaces the old
  // one, even if blending is switched on before other factors are chosen.
  SetAlphaBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
  EnableAlphaBlendTest(false);
  SetAlphaBlendTestFunc(0, D3DCMP_ALWAYS);
  SetPixelShader(0);
  EnableLight(false);
  SetLightAmbient(0);
  CD3DMaterial cleared;
  SetMaterial(cleared);
  for (DWORD stage = 0; stage < kTextureStageCount; ++stage) {
    SetTexture(stage, nullptr);
    SetTextureAddressMode(stage, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    SetTextureFilter(stage, D3DTEXF_POINT, D3DTEXF_POINT);
    // Direct3D stops at the first stage whose colour operation is disabled, so with stage 0 off no
    // texture affects the picture until a caller sets an operation.
    SetTextureColorBlendMode(stage, D3DTOP_DISABLE, D3DTA_TEXTURE);
    SetTextureAlphaBlendMode(stage, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
  }
  EnableFog(false);
  SetFogColor(kOpaqueBlack);
  SetFogRange(0.0f, 1.0f, false);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
