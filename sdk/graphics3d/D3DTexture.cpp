/*
 * Creates, fills and releases textures, and makes them again after a device reset or an unload.
 * The creating calls end in _Create, which settles format, size and pool; image calls then convert
 * pixels straight into the level or go through a staging surface. Release empties the object,
 * including the description that a remake needs, so the lost, reset, unload and reload handlers
 * copy that description before releasing. Work on a texture runs under its critical section, which
 * the methods enter again as they call one another. A content stamp, renewed on every release,
 * tells when data kept about the picture is out of date.
 */
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DTextureLock.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/MissingFileLog.h"
#include "sdk/graphics2d/image/ImageFile.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"

#include <atomic>
#include <bit>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// _Create passes this answer to the format check of the device caps, together with the render
// target flag.
bool IsDepthStencilFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16_LOCKABLE: case D3DFMT_D32: case D3DFMT_D15S1: case D3DFMT_D24S8:
    case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_D16:
      return true;
    default:
      return false;
  }
}

// The formats that fall back to A4R4G4B4 when the card cannot make them.
bool HasSixteenBitFallback(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
         format == D3DFMT_X1R5G5B5;
}

// The last content stamp given out by any texture.
std::atomic<uint64_t> g_LastContentStamp{0};

}  // namespace

// The sizes are tested while still signed, since a negative one would turn into a huge UINT; a
// zero or negative side leaves the object empty.
CTexelMemory::CTexelMemory(D3DFORMAT format, int width, int height)
    : m_Texels(width > 0 && height > 0 ? VostD3D8NewTexels(format, UINT(width), UINT(height)) : nullptr),
      m_Format(format), m_Width(width), m_Height(height) {}

CD3DTexture::CD3DTexture()
    : m_D3DTexture(nullptr), m_IsAlphaImage(false), m_ImageWidth(0), m_ImageHeight(0), m_TextureWidth(0),
      m_TextureHeight(0), m_Format(D3DFMT_UNKNOWN), m_Pool(D3DPOOL_DEFAULT), m_IsRenderTarget(false),
      m_IsLocked(false), m_LockedRect{0, nullptr}, m_IsColorKey(false), m_IsBeginSurface(false),
      m_IsDisplayFormat(false), m_ContentStamp(++g_LastContentStamp) {}

CD3DTexture::~CD3DTexture() { Release(); }

bool CD3DTexture::Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) {
  return _Create(width, height, format, pool, renderTarget, nullptr);
}

// An empty block is refused before _Create runs, so in that case the texture keeps what it held.
bool CD3DTexture::CreateAdopting(CTexelMemory& texels, D3DPOOL pool) {
  return !texels.IsEmpty() &&
         _Create(texels.GetWidth(), texels.GetHeight(), texels.GetFormat(), pool, false, &texels);
}

bool CD3DTexture::_Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget,
                          CTexelMemory* texels) {
  // Release(), GetDesc() and the retries below take this lock again on the same thread, so it has
  // to be re-entrant.
  CD3DTextureLock lock(&m_CriticalSection);
  Release();
  // From here on Release() takes its full path, even if this creation fails.
  m_EverHeld.store(true, std::memory_order_release);
  CD3DDevice* device = GetDevice();
  CD3DDeviceCaps* caps = GetDeviceCaps();
  if (!device || !caps || width <= 0 || height <= 0) return false;
  D3DFORMAT resolved = format;
  const bool displayFormat = format == kDisplayFormat;
  if (displayFormat) resolved = device->GetBackBufferFormat();
  if (!caps->IsTextureFormat(resolved, renderTarget, IsDepthStencilFormat(resolved))) {
    // A4R4G4B4 is not among the formats with a fallback, so this retry cannot repeat. Adopted
    // texels are excluded, because they are already laid out in their own format.
    if (!texels && HasSixteenBitFallback(format)) return Create(width, height, D3DFMT_A4R4G4B4, pool, renderTarget);
    DebugLog("CD3DTexture::Create() 対応しないテクスチャフォーマット[%d]", int(format));
    return false;
  }
  // Sides are rounded up to powers of two: 100 x 60 becomes 128 x 64, or 128 x 128 on a card that
  // takes only square textures.
  UINT textureWidth = std::bit_ceil(UINT(width)), textureHeight = std::bit_ceil(UINT(height));
  if (caps->m_Caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) textureWidth = textureHeight = std::max(textureWidth, textureHeight);
  const UINT maxWidth = std::min<UINT>(caps->m_Caps.MaxTextureWidth, kLargestTextureSide);
  const UINT maxHeight = std::min<UINT>(caps->m_Caps.MaxTextureHeight, kLargestTextureSide);
  // The rounded size is what must fit, so an image 1025 wide needs a limit of at least 2048.
  if (textureWidth > maxWidth || textureHeight > maxHeight) {
    DebugLog("CD3DTexture::Create() テクスチャサイズオーバー [作成サイズ:%d,%d][最大サイズ:%d,%d]", width, height,
             int(maxWidth), int(maxHeight));
    return false;
  }
  // Adopted memory is used as it stands, so nothing may have been rounded or resolved differently:
  // a block 100 wide is refused because the texture would be 128.
  if (texels && (resolved != texels->GetFormat() || textureWidth != UINT(texels->GetWidth()) ||
                 textureHeight != UINT(texels->GetHeight())))
    return false;
  VostD3D8Texels* adopted = texels ? texels->m_Texels.release() : nullptr;
  m_D3DTexture = device->CreateTexture(textureWidth, textureHeight, resolved, pool, renderTarget,
                                       texels ? &adopted : nullptr);
  // Whatever the call left in `adopted` goes back to its owner, so memory not taken is neither
  // leaked nor lost to the retry with the managed pool.
  if (texels) texels->m_Texels.reset(adopted);
  if (!m_D3DTexture) {
    // The retry asks for another pool, so it cannot come back here a second time.
    Release();
    // Direct3D may refuse the default pool; the managed pool is the second choice.
    if (pool == D3DPOOL_DEFAULT) return _Create(width, height, format, D3DPOOL_MANAGED, renderTarget, texels);
    return false;
  }
  // Format, pool and size are read from the texture really made, which may differ from the request
  // after a fallback.
  D3DSURFACE_DESC desc;
  GetDesc(&desc);
  m_Format = desc.Format;
  m_Pool = desc.Pool;
  m_TextureWidth = desc.Width;
  m_TextureHeight = desc.Height;
  m_IsRenderTarget = renderTarget;
  // The image size stays as asked while the texture size is the rounded one: 100 x 60 inside 128 x
  // 64.
  m_ImageWidth = width;
  m_ImageHeight = height;
  m_IsColorKey = false;
  m_IsDisplayFormat = displayFormat;
  if (IsManaged()) CRestore3DResourceManager::RegisterCurrent(this);
  caps->AddTextureMemory(int(m_TextureWidth), int(m_TextureHeight));
  return true;
}

bool CD3DTexture::_CreateFromImageWith(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                       bool alphaImage) {
  CD3DTextureLock lock(&m_CriticalSection);
  // Done before the checks, so a call that fails leaves the texture empty rather than with its
  // former picture.
  Release();
  if (!GetDevice() || !image || !image->IsOpen()) return false;
  const SIZE size = image->GetSize();
  // A lockable texture takes the image straight into its level (what a staging surface and a
  // rectangle copy would leave there, without the second copy); the default pool needs them.
  const bool filled = pool == D3DPOOL_DEFAULT ? _FillFromImageThroughSurface(image, format, pool, colorKey, alphaImage)
                                              : _FillFromImageInPlace(image, format, pool, colorKey, alphaImage);
  if (!filled) {
    Release();
    return false;
  }
  // Set only now, because the Create() inside the filling step releases first and would wipe the
  // name and the flags.
  m_FileName = image->GetFileName();
  m_ImageWidth = size.cx;
  m_ImageHeight = size.cy;
  if (alphaImage)
    m_IsAlphaImage = true;
  else
    m_IsColorKey = colorKey;
  return true;
}

bool CD3DTexture::_FillFromImageThroughSurface(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool,
                                               bool colorKey, bool alphaImage) {
  CD3DSurface staging;
  // The staging surface does the keyed conversion, so it needs the colour key of this texture.
  staging.SetColorKey(GetColorKey());
  const bool filled =
      alphaImage ? staging.CreateAlphaFromImage(image, format) : staging.CreateFromImage(image, format, colorKey);
  const SIZE size = image->GetSize();
  return filled && Create(size.cx, size.cy, format, pool, false) &&
         CopyFromD3DSurface(&staging, 0, 0, 0, 0, size.cx, size.cy);
}

bool CD3DTexture::_FillFromImageInPlace(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                        bool alphaImage) {
  const SIZE size = image->GetSize();
  if (!Create(size.cx, size.cy, format, pool, false)) return false;
  // A refused default pool fell back to the managed one: that level is lockable too.
  Graphics2D::CSurfaceLocker locker(this);
  if (!locker.IsLocked()) return false;
  // m_Format is what Create() settled on, perhaps A4R4G4B4 or the back buffer's format, and the
  // pixels must be written in that rather than in `format`.
  ConvertImageInto(GetBits(), GetPitch(), m_Format, image, colorKey, GetColorKey(), alphaImage);
  return true;
}

bool CD3DTexture::CreateFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey) {
  return _CreateFromImageWith(image, format, pool, colorKey, false);
}

bool CD3DTexture::CreateAlphaFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool) {
  return _CreateFromImageWith(image, format, pool, false, true);
}

bool CD3DTexture::_CreateFromFileWith(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                      bool alphaImage, const File::FileAsker& asker) {
  CD3DTextureLock lock(&m_CriticalSection);
  Release();
  if (!GetDevice()) return false;
  Graphics2D::CImageFile image;
  // The name of the opened image ends up in m_FileName, from which _Remake() later loads the
  // picture again.
  if (!image.Open(fileName)) {
    File::LogIfMissing(fileName, asker);
    return false;
  }
  const bool created =
      alphaImage ? CreateAlphaFromImage(&image, format, pool) : CreateFromImage(&image, format, pool, colorKey);
  if (!created) Release();
  return created;
}

bool CD3DTexture::CreateFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                 const File::FileAsker& asker) {
  return _CreateFromFileWith(fileName, format, pool, colorKey, false, asker);
}

bool CD3DTexture::CreateAlphaFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool) {
  return _CreateFromFileWith(fileName, format, pool, false, true, File::FileAsker::Here());
}

void CD3DTexture::Release() {
  // A texture that was never created nor asked for its Direct3D pointer has nothing to unlock,
  // unbind or count, so only its registration and fields are dealt with.
  if (!m_EverHeld.load(std::memory_order_acquire)) {
    Thread::CCriticalLock lock(&m_CriticalSection);
    CRestore3DResourceManager::UnregisterListed(this);
    _ForgetPicture();
    return;
  }
  CD3DTextureLock lock(&m_CriticalSection);
  CRestore3DResourceManager::UnregisterListed(this);
  // Only a texture that holds a Direct3D texture can be locked or lent as a surface.
  if (m_D3DTexture) {
    Unlock();
    EndSurface();
  }
  // Unbound before the reference is dropped, so the device is not left with a texture that is
  // going away.
  if (CD3DDevice* device = GetDevice()) device->UnbindTexture(this);
  if (m_D3DTexture) {
    // Takes off the same sizes that _Create added, so it must come before _ForgetPicture() zeroes
    // them.
    if (CD3DDeviceCaps* caps = GetDeviceCaps()) caps->SubTextureMemory(int(m_TextureWidth), int(m_TextureHeight));
    m_D3DTexture->Release();
  }
  _ForgetPicture();
}

void CD3DTexture::_ForgetPicture() {
  m_D3DTexture = nullptr;
  m_FileName.clear();
  m_IsAlphaImage = false;
  m_ImageWidth = m_ImageHeight = 0;
  m_TextureWidth = m_TextureHeight = 0;
  m_Format = D3DFMT_UNKNOWN;
  m_Pool = D3DPOOL_DEFAULT;
  m_IsRenderTarget = false;
  m_IsLocked = false;
  m_LockedRect = D3DLOCKED_RECT{0, nullptr};
  m_IsColorKey = false;
  m_IsBeginSurface = false;
  m_IsDisplayFormat = false;
  // This drops the remake description too; a handler that wants to keep one stores it after
  // Release().
  m_Desc = TEXTURE_DESC{};
  _Touch();
}

// The counter is shared by all textures, so a stamp belongs to one state of one texture and is not
// given out again.
void CD3DTexture::_Touch() { m_ContentStamp = ++g_LastContentStamp; }

CD3DTexture::TEXTURE_DESC CD3DTexture::_Describe(bool restore, bool unloaded) {
  TEXTURE_DESC desc;
  desc.restore = restore;
  desc.unloaded = unloaded;
  desc.width = m_ImageWidth;
  desc.height = m_ImageHeight;
  // The placeholder is kept instead of the resolved format, so the remade texture follows the back
  // buffer format of that time. The size is that of the image, which _Create rounds again.
  desc.format = m_IsDisplayFormat ? kDisplayFormat : m_Format;
  desc.pool = m_Pool;
  desc.renderTarget = m_IsRenderTarget;
  desc.colorKey = m_IsColorKey;
  desc.fileName = m_FileName;
  desc.alphaImage = m_IsAlphaImage;
  return desc;
}

// Only a texture with a file name gets its picture back; any other returns with its size and
// format, and its owner has to fill it again.
void CD3DTexture::_Remake(const TEXTURE_DESC& desc) {
  if (desc.fileName.empty())
    Create(desc.width, desc.height, desc.format, desc.pool, desc.renderTarget);
  else if (desc.alphaImage)
    CreateAlphaFromFile(desc.fileName, desc.format, desc.pool);
  else
    CreateFromFile(desc.fileName, desc.format, desc.pool, desc.colorKey);
}

void CD3DTexture::OnLostDevice() {
  CD3DTextureLock lock(&m_CriticalSection);
  // An unloaded texture keeps its description, so a device loss and reset leave it unloaded until
  // Reload().
  if (!IsCreated() && m_Desc.unloaded) return;
  const TEXTURE_DESC desc = _Describe(true, false);
  Release();
  m_Desc = desc;
}

void CD3DTexture::OnResetDevice() {
  CD3DTextureLock lock(&m_CriticalSection);
  // Without a preceding loss there is nothing to restore, and a live texture is left untouched.
  if (!m_Desc.restore || m_Desc.unloaded) return;
  const TEXTURE_DESC desc = m_Desc;
  Release();
  _Remake(desc);
}

void CD3DTexture::OnDestroyDevice() { Release(); }

void CD3DTexture::Unload() {
  CD3DTextureLock lock(&m_CriticalSection);
  // A second Unload() stops here and so does not overwrite the saved description with an empty
  // one.
  if (!IsCreated()) return;
  const TEXTURE_DESC desc = _Describe(false, true);
  Release();
  m_Desc = desc;
}

void CD3DTexture::Reload() {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!m_Desc.unloaded) return;
  // Copied because Release() clears m_Desc, and the remaking calls release again.
  const TEXTURE_DESC desc = m_Desc;
  Release();
  _Remake(desc);
}

bool CD3DTexture::Restore() {
  OnResetDevice();
  return true;
}

// Defines a getter that reads its value under the lock. SIZE values are passed in extra
// parentheses, because the preprocessor would split the braces at their comma.
#define VOST_TEXTURE_READ(Type, Name, Expression)    \
  Type CD3DTexture::Name() {                         \
    Thread::CCriticalLock lock(&m_CriticalSection); \
    return Expression;                               \
  }

VOST_TEXTURE_READ(bool, IsCreated, m_D3DTexture != nullptr)
VOST_TEXTURE_READ(SIZE, GetSize, (SIZE{m_ImageWidth, m_ImageHeight}))
VOST_TEXTURE_READ(SIZE, GetTextureSize, (SIZE{LONG(m_TextureWidth), LONG(m_TextureHeight)}))
VOST_TEXTURE_READ(Graphics2D::SurfaceFormat, GetFormat, m_Format)
VOST_TEXTURE_READ(D3DPOOL, GetPool, m_Pool)
VOST_TEXTURE_READ(bool, IsRenderTarget, m_IsRenderTarget)
VOST_TEXTURE_READ(uint64_t, GetContentStamp, m_ContentStamp)
#undef VOST_TEXTURE_READ

void CD3DTexture::KeepVisibleParts(std::vector<RECT> parts) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  m_VisibleParts = std::move(parts);
  // Ties the parts to the present content: the next _Touch() changes the stamp, and
  // GetVisibleParts() then answers null.
  m_VisiblePartsStamp = m_ContentStamp;
}

const std::vector<RECT>* CD3DTexture::GetVisibleParts() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // The pointer leads to the member itself, so it holds good only until the next
  // KeepVisibleParts().
  return m_VisiblePartsStamp == m_ContentStamp ? &m_VisibleParts : nullptr;
}

IDirect3DTexture8* CD3DTexture::GetD3DTexture() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // After this call Release() takes the full path, which also unbinds the texture, even when the
  // pointer returned is null.
  m_EverHeld.store(true, std::memory_order_release);
  return m_D3DTexture;
}

D3DSURFACE_DESC* CD3DTexture::GetDesc(D3DSURFACE_DESC* out) {
  CD3DTextureLock lock(&m_CriticalSection);
  *out = D3DSURFACE_DESC{};
  // Without a texture the caller gets an all-zero description, not leftovers in `out`.
  if (!m_D3DTexture) return out;
  HRESULT result = m_D3DTexture->GetLevelDesc(0, out);
  if (FAILED(result)) DebugLog("CD3DTexture::GetDesc() GetLevelDesc()に失敗[APIReturnValue:%s]", D3DErrorString(result).c_str());
  return out;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
