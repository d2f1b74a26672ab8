/*
 * Holds pixels and an optional alpha plane in allocator memory, and supplies the loading,
 * restoring and geometry code that the GDI and DirectDraw variants inherit. Load and Restore go
 * through the virtual Release, Create, Lock and GetBits, so they also work on a derived class's
 * storage. Create starts by releasing the old contents, and a failure on the way releases whatever
 * was built.
 */
#include "sdk/graphics2d/surface/DIB.h"

#include <cstring>

#include "sdk/base/memory/Allocator.h"

#include "sdk/graphics2d/image/ImageFile.h"
#include "sdk/graphics2d/image/ImageRowConverter.h"
#include "sdk/graphics2d/image/ColorFormat.h"
#include "sdk/graphics2d/surface/DisplayFormat.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

// Zeroed storage from the framework allocator; null when it has none to give.
BYTE* AllocatePlane(size_t bytes) {
  auto* plane = static_cast<BYTE*>(MemoryAllocate(bytes));
  if (plane) std::memset(plane, 0, bytes);
  return plane;
}

}  // namespace

SurfaceFormat ResolveDisplayFormat(int displayBitsPerPixel) {
  switch (displayBitsPerPixel) {
    case 15: case 16: return 23;
    case 24: return 20;
    case 32: return 22;
    default: return 103;
  }
}

LONG SurfacePitch(int width, SurfaceFormat format) {
  const LONG bytes = FormatBitCount(format) / 8;
  // Five 24-bit pixels take 15 bytes; (15 + 3) & ~3 gives 16.
  return (width * bytes + 3) & ~3;
}

CDIB::CDIB()
    : m_Bits(nullptr), m_AlphaBits(nullptr), m_Width(0), m_Height(0), m_Format(0),
      m_DisplayFormat(false), m_Pitch(0), m_AlphaPitch(0), m_ColorKey(false) {}

CDIB::~CDIB() { CDIB::Release(); }

// Frees m_Bits through the framework allocator. A derived class with other storage must have
// nulled m_Bits before ~CDIB runs this.
void CDIB::Release() {
  CSurfaceManager::GetInstance().Unregister(this);
  Unlock();
  ReleaseDC();
  MemoryFree(m_Bits);
  FreeAlphaPlane();
  ClearMembers();
}

// Only resets values and frees nothing, so storage must be released first. m_AlphaBits is left to
// FreeAlphaPlane.
void CDIB::ClearMembers() {
  m_Bits = nullptr;
  m_Width = m_Height = 0;
  m_Format = 0;
  m_DisplayFormat = m_ColorKey = false;
  m_Pitch = m_AlphaPitch = 0;
  m_FileName.clear();
}

void CDIB::FreeAlphaPlane() {
  MemoryFree(m_AlphaBits);
  m_AlphaBits = nullptr;
}

bool CDIB::IsCreated() { return m_Bits != nullptr; }
bool CDIB::IsColorKey() { return m_ColorKey; }
bool CDIB::HasAlphaPlane() { return m_AlphaBits != nullptr; }
SIZE CDIB::GetSize() { return SIZE{m_Width, m_Height}; }
SurfaceFormat CDIB::GetFormat() { return m_Format; }
HBITMAP CDIB::GetBitmap() { return nullptr; }
int CDIB::GetSurfaceKind() { return SurfaceKind_CDIB; }
HDC CDIB::GetDC() { return nullptr; }
void CDIB::ReleaseDC() {}
bool CDIB::Lock() { return true; }
void CDIB::Unlock() {}
BYTE* CDIB::GetBits() { return m_Bits; }
BYTE* CDIB::GetAlphaBits() { return m_AlphaBits; }
LONG CDIB::GetPitch() { return m_Pitch; }
LONG CDIB::GetAlphaPitch() { return m_AlphaPitch; }

void CDIB::StoreGeometry(int width, int height, bool colorKey, SurfaceFormat format) {
  if (format == 103) {
    // Remembers that the format was the display's, so Restore can resolve it again. The flag is
    // never cleared here; the Release at the start of each Create does that.
    m_DisplayFormat = true;
    format = ResolveDisplayFormat(DisplayBitsPerPixel());
  }
  m_Width = width;
  m_Height = height;
  m_Format = format;
  m_Pitch = SurfacePitch(width, format);
  m_ColorKey = colorKey;
}

// A new plane starts transparent, over pixels whose own alpha is opaque as every surface with a
// plane keeps them.
bool CDIB::CreateAlphaPlane() {
  // Takes its size from the stored geometry, so StoreGeometry must have run. Rows are m_Width
  // bytes without padding; a plane loaded from a file keeps the file's pitch instead, so readers
  // must use GetAlphaPitch.
  m_AlphaBits = AllocatePlane(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height));
  if (!m_AlphaBits) return false;
  m_AlphaPitch = m_Width;
  Fill(0);
  return true;
}

void CDIB::RegisterIfManaged() {
  if (IsManaged()) CSurfaceManager::GetInstance().Register(GetHWnd(), this);
}

bool CDIB::Create(int width, int height, bool alphaPlane, bool colorKey, SurfaceFormat format,
                  DWORD) {
  Release();
  if (!IsStorableSize(width, height)) return false;
  StoreGeometry(width, height, colorKey, format);
  m_Bits = AllocatePlane(static_cast<size_t>(m_Pitch) * static_cast<size_t>(height) + 1);
  // The alpha plane is tried only if the pixels were allocated. Registration waits until both
  // exist, so a failed surface is never registered.
  if (!m_Bits || (alphaPlane && !CreateAlphaPlane())) {
    Release();
    return false;
  }
  RegisterIfManaged();
  return true;
}

bool CDIB::Load(const std::string& fileName, bool colorKey, SurfaceFormat format, DWORD) {
  Release();
  CImageFile image;
  if (!image.Open(fileName)) {
    Release();
    return false;
  }
  const SIZE size = image.GetSize();
  // Made without an alpha plane; one is added below only if the image has its own.
  if (!Create(size.cx, size.cy, false, colorKey, format, 0)) {
    Release();
    return false;
  }
  // Set after Create, whose Release clears the name.
  m_FileName = fileName;
  {
    // The lock makes the pixel plane of a GDI or DirectDraw backing available.
    CSurfaceLocker lock(this);
    if (BYTE* bits = GetBits())
      ConvertDibToSurface(bits, image.GetBits(), m_Format, ImageBitCountToFormat(image.GetBitCount()),
                          GetPitch(), image.GetPitch(), size.cx, size.cy);
  }
  if (const BYTE* alpha = image.GetAlphaBits()) {
    FreeAlphaPlane();
    m_AlphaPitch = image.GetAlphaPitch();
    const size_t bytes = static_cast<size_t>(m_AlphaPitch) * static_cast<size_t>(size.cy);
    m_AlphaBits = AllocatePlane(bytes);
    if (!m_AlphaBits) {
      Release();
      return false;
    }
    std::memcpy(m_AlphaBits, alpha, bytes);
  }
  return true;
}

bool CDIB::Restore() {
  if (!IsCreated()) return false;
  const bool colorKey = IsColorKey();
  const bool alpha = HasAlphaPlane();
  // Passing 103 again lets the format follow the display: a surface made as 23 at 16 bits comes
  // back as 22 at 32 bits.
  const SurfaceFormat format = m_DisplayFormat ? 103 : GetFormat();
  const SIZE size = GetSize();
  // With no file to read, the surface is made anew with the same properties, and its former pixels
  // are not carried over.
  if (m_FileName.empty()) return Create(size.cx, size.cy, alpha, colorKey, format, 0);
  // Load takes the name by reference and its Release clears m_FileName before the file is opened,
  // so it needs this copy.
  const std::string fileName = m_FileName;
  return Load(fileName, colorKey, format, 0);
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
