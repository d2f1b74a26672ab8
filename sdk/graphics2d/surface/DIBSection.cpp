/*
 * Keeps the pixels in a GDI DIB section, so GDI can draw through a DC into the same memory that
 * GetBits returns. GDI may batch its drawing, so Lock, Unlock, GetDC and ReleaseDC flush it
 * wherever access passes between GDI and direct reads or writes. GDI owns the pixel memory and
 * frees it with the bitmap; the alpha plane still comes from CDIB.
 */
#include "sdk/graphics2d/surface/DIBSection.h"

#include "platform/win32/Windows.h"
#include "sdk/graphics2d/image/ColorFormat.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

// Laid out as GDI reads a BITMAPINFO with BI_BITFIELDS: the red, green and blue masks directly
// follow the header.
struct BitfieldsInfo {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

BitfieldsInfo DescribeSection(int width, int height, SurfaceFormat format, LONG pitch) {
  BitfieldsInfo info{};
  const int bitCount = FormatBitCount(format);
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;  // rows top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitCount);
  // BI_BITFIELDS is defined for 16 and 32 bits only; 24-bit pixels have a fixed layout and need no
  // masks.
  info.header.biCompression = bitCount == 24 ? BI_RGB : BI_BITFIELDS;
  info.header.biSizeImage = static_cast<DWORD>(pitch) * static_cast<DWORD>(height);
  switch (format) {
    case 21: case 22: info.masks[0] = 0xFF0000; info.masks[1] = 0x00FF00; info.masks[2] = 0x0000FF; break;
    case 23: info.masks[0] = 0xF800; info.masks[1] = 0x07E0; info.masks[2] = 0x001F; break;
    case 24: case 25: info.masks[0] = 0x7C00; info.masks[1] = 0x03E0; info.masks[2] = 0x001F; break;
    default: break;
  }
  return info;
}

}  // namespace

CDIBSection::CDIBSection() : m_hBitmap(nullptr), m_hOldObject(nullptr), m_Locked(false), m_hDC(nullptr) {}

CDIBSection::~CDIBSection() { CDIBSection::Release(); }

void CDIBSection::Release() {
  CSurfaceManager::GetInstance().Unregister(this);
  Unlock();
  // Has to run while m_hBitmap is still set, because ReleaseDC returns early without it. A bitmap
  // still selected into a DC could not be deleted.
  ReleaseDC();
  if (m_hBitmap) DeleteObject(m_hBitmap);  // frees the pixel plane
  m_hBitmap = nullptr;
  // The memory went with the bitmap; a pointer left here would reach MemoryFree in ~CDIB.
  m_Bits = nullptr;
  FreeAlphaPlane();
  ClearMembers();
  m_hOldObject = nullptr;
  m_Locked = false;
  m_hDC = nullptr;
}

bool CDIBSection::IsCreated() { return m_hBitmap != nullptr; }
HBITMAP CDIBSection::GetBitmap() { return m_hBitmap; }
int CDIBSection::GetSurfaceKind() { return SurfaceKind_CDIBSection; }

bool CDIBSection::Create(int width, int height, bool alphaPlane, bool colorKey,
                         SurfaceFormat format, DWORD) {
  Release();
  if (!IsStorableSize(width, height)) return false;
  StoreGeometry(width, height, colorKey, format);
  const BitfieldsInfo info = DescribeSection(width, height, m_Format, m_Pitch);
  // The :: is required, since inside the class GetDC names the member, which takes no argument.
  HDC screen = ::GetDC(nullptr);
  void* bits = nullptr;
  m_hBitmap = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                               &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (!m_hBitmap) {
    Release();
    return false;
  }
  m_Bits = static_cast<BYTE*>(bits);
  if (alphaPlane && !CreateAlphaPlane()) {
    Release();
    return false;
  }
  RegisterIfManaged();
  return true;
}

bool CDIBSection::Load(const std::string& fileName, bool colorKey, SurfaceFormat format,
                       DWORD extra) {
  const bool loaded = CDIB::Load(fileName, colorKey, format, extra);
  GdiFlush();
  return loaded;
}

HDC CDIBSection::GetDC() {
  if (!IsCreated()) return nullptr;
  // Only one DC exists at a time, so a handle from an earlier call becomes invalid here.
  ReleaseDC();
  GdiFlush();
  m_hDC = CreateCompatibleDC(nullptr);
  m_hOldObject = SelectObject(m_hDC, m_hBitmap);
  return m_hDC;
}

void CDIBSection::ReleaseDC() {
  if (!IsCreated() || !m_hDC) return;
  // The DC's original object goes back in first, which frees the bitmap from the DC before the DC
  // is deleted.
  SelectObject(m_hDC, m_hOldObject);
  DeleteDC(m_hDC);
  GdiFlush();
  m_hDC = nullptr;
  m_hOldObject = nullptr;
}

bool CDIBSection::Lock() {
  // Locks are not counted: a repeated Lock does nothing more, and a single Unlock ends them all.
  if (!m_Locked) GdiFlush();
  m_Locked = true;
  return true;
}

void CDIBSection::Unlock() {
  if (m_Locked) GdiFlush();
  m_Locked = false;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
