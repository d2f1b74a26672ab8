/*
 * Keeps the pixels of surfaces and hands them out as texels, as a render target or as locked
 * memory. What is derived from the pixels (the decoded copy, the opaque extent) is kept until
 * Changed marks it stale, so whoever writes through a pointer must have Changed called afterwards;
 * LockRect and UnlockRect do so around the caller's writes. Zeroing of new memory is put off until
 * the first access through Bytes, or dropped by Discard.
 */
#include "platform/d3d8/Surface.h"

#include <cstring>

#include "platform/d3d8/TestHooks.h"
#include "platform/d3d8/Texture.h"

namespace vost::d3d8 {
namespace {
std::atomic<int64_t> g_ClearedNewBytes{0};
std::atomic<int64_t> g_OpaqueExtentScans{0};

// Counts from 1, so the initial m_OpaqueVersion of 0 matches no buffer. Relaxed order is enough,
// since only the uniqueness of the number matters.
uint64_t NewVersion() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

// m_Bytes is declared before m_ZeroPending and so is initialised first: the flag tests the buffer
// already moved in. Without one, the memory allocated below is uninitialised and the flag stays
// set.
PixelBuffer::PixelBuffer(const PixelFormat& format, UINT width, UINT height, std::unique_ptr<BYTE[]> filled)
    : m_Format(&format), m_Width(width), m_Height(height), m_Pitch(PitchFor(format, width)),
      m_Bytes(std::move(filled)), m_ZeroPending(!m_Bytes), m_Version(NewVersion()) {
  if (!m_Bytes) m_Bytes.reset(new BYTE[size_t(m_Pitch) * height]);
}

void PixelBuffer::Changed() {
  m_DecodedValid = false;
  m_Version.store(NewVersion(), std::memory_order_relaxed);
}

void PixelBuffer::ZeroOnce() const {
  std::lock_guard<std::mutex> lock(m_ZeroMutex);
  // Tested again under the lock: another thread may have zeroed the bytes while this one waited,
  // and a second memset could wipe what was written since.
  if (!m_ZeroPending.load(std::memory_order_relaxed)) return;
  std::memset(m_Bytes.get(), 0, size_t(m_Pitch) * m_Height);
  g_ClearedNewBytes.fetch_add(int64_t(m_Pitch) * m_Height, std::memory_order_relaxed);
  // Stored after the memset with release order, paired with the acquire load in Bytes: a thread
  // that sees false also sees the zeros.
  m_ZeroPending.store(false, std::memory_order_release);
}

int64_t ClearedNewPixelBytes() { return g_ClearedNewBytes.load(std::memory_order_relaxed); }
int64_t OpaqueExtentScans() { return g_OpaqueExtentScans.load(std::memory_order_relaxed); }

void PixelBuffer::Discard() {
  std::lock_guard<std::mutex> lock(m_ZeroMutex);
  m_ZeroPending.store(false, std::memory_order_release);
}

TexelView PixelBuffer::Texels() {
  TexelView view;
  view.width = int(m_Width);
  view.height = int(m_Height);
  if (m_Format->IsArgb32()) {
    view.texels = reinterpret_cast<const uint32_t*>(Bytes());
    // View pitches count texels, not bytes. A format without alpha gets the mask that sets the top
    // byte to 255.
    view.pitch = m_Pitch / 4;
    view.alphaOr = m_Format->HasAlpha() ? 0 : 0xFF000000u;
    return view;
  }
  if (!m_DecodedValid) {
    // The decoded copy has no row padding, so its pitch is the width, whatever the pitch of the
    // source rows.
    m_Decoded.resize(size_t(m_Width) * m_Height);
    for (UINT y = 0; y < m_Height; ++y) DecodeRow(*m_Format, Row(y), m_Decoded.data() + size_t(y) * m_Width, int(m_Width));
    m_DecodedValid = true;
  }
  view.texels = m_Decoded.data();
  view.pitch = int(m_Width);
  return view;
}

std::pair<int, int> PixelBuffer::OpaqueExtent() {
  const uint64_t version = Version();
  if (m_OpaqueVersion == version) return m_OpaqueExtent;
  const TexelView view = Texels();
  // Texels whose alpha is forced to 255 are opaque throughout, so the whole size is the answer
  // without a scan.
  const bool withoutAlpha = (view.alphaOr >> 24) == 0xFFu;
  if (!withoutAlpha) g_OpaqueExtentScans.fetch_add(1, std::memory_order_relaxed);
  m_OpaqueExtent = withoutAlpha ? std::make_pair(view.width, view.height)
                                : OpaqueExtentOf(view.texels, view.pitch, view.width, view.height);
  m_OpaqueVersion = version;
  return m_OpaqueExtent;
}

void PixelBuffer::KeepOpaqueExtent(std::pair<int, int> extent) {
  m_OpaqueExtent = extent;
  m_OpaqueVersion = Version();
}

std::pair<int, int> PixelBuffer::OpaqueExtentOf(const uint32_t* texels, int pitch, int width, int height) {
  // Row by row while the row's first texel is opaque, each row's run of opaque texels found eight
  // at a time (the loop only an AND) and narrowing the width.
  int rows = 0;
  // With width 20 and 13 opaque texels in row 0, one block of eight passes, the next fails, and
  // single steps reach 13. Row 1 is then scanned only up to 13. If row 2 starts with a clear
  // texel, the result is (13, 2).
  for (; rows < height; ++rows) {
    const uint32_t* row = texels + size_t(rows) * size_t(pitch);
    int run = 0;
    while (run + 8 <= width) {
      uint32_t all = 0xFFFFFFFFu;
      for (int x = run; x < run + 8; ++x) all &= row[x];
      if ((all >> 24) != 0xFFu) break;
      run += 8;
    }
    while (run < width && (row[run] >> 24) == 0xFFu) ++run;
    if (run == 0) break;
    width = run;
  }
  // With no opaque row the width was never narrowed, so 0 is returned in its place.
  return {rows ? width : 0, rows};
}

TargetView PixelBuffer::Target() {
  TargetView view;
  view.pixels = reinterpret_cast<uint32_t*>(Bytes());
  view.width = int(m_Width);
  view.height = int(m_Height);
  view.pitch = m_Pitch / 4;
  view.alphaOr = m_Format->HasAlpha() ? 0 : 0xFF000000u;
  return view;
}

Surface::Surface(ResourceOwner* owner, Texture* container, const PixelFormat& format, UINT width, UINT height,
                 DWORD usage, D3DPOOL pool, bool lockable, bool tracked, std::unique_ptr<BYTE[]> filled)
    : m_Owner(owner), m_Container(container), m_Pixels(format, width, height, std::move(filled)),
      m_Lockable(lockable),
      m_Tracked(tracked && !container) {
  m_Desc = {format.format, D3DRTYPE_SURFACE, usage, pool, UINT(m_Pixels.Pitch()) * height, D3DMULTISAMPLE_NONE,
           width, height};
  // Texture levels count through their texture; the device's own back buffer not at all.
  if (!m_Tracked) return;
  // A tracked surface keeps its device alive and is counted in its pool; the destructor takes back
  // the count under the same condition.
  m_DeviceReference = com::ComPtr<IDirect3DDevice8>(owner->Direct3DDevice());
  m_Owner->CountResource(pool, +1);
}

Surface::~Surface() {
  if (m_Tracked) m_Owner->CountResource(m_Desc.Pool, -1);
}

// References to a texture level go to its container, so the level's own count never frees it; the
// container does, through this call.
void Surface::DeleteWithContainer() { delete this; }

ULONG Surface::AddRef() { return m_Container ? m_Container->AddRef() : ComObject::AddRef(); }

ULONG Surface::Release() { return m_Container ? m_Container->Release() : ComObject::Release(); }

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
  // Detach gives the reference to the caller, who has to release it.
  if (!device) return D3DERR_INVALIDCALL;
  *device = com::ComPtr<IDirect3DDevice8>(m_Owner->Direct3DDevice()).Detach();
  return S_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = m_Desc;
  return S_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // One lock at a time: a second fails until UnlockRect. Empty, inverted or overhanging rectangles
  // are refused below before any state changes.
  if (!locked || !m_Lockable || m_Locked) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, LONG(m_Desc.Width), LONG(m_Desc.Height)};
  RECT area = whole;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    area = *rect;
  }
  // Called while the pixels and their version are still the old ones, before the discard and
  // before the caller gets a pointer.
  m_Owner->FlushBeforeChange(m_Pixels);
  // Discarding promises to overwrite the locked pixels; a part of the surface keeps the rest.
  const bool wholeSurface =
      area.left == 0 && area.top == 0 && area.right == whole.right && area.bottom == whole.bottom;
  // Must come before Row below, whose access would carry out the pending zeroing. For a partial
  // lock that zeroing has to happen, as the pixels outside the area must still read as zero.
  if ((flags & D3DLOCK_DISCARD) && wholeSurface) m_Pixels.Discard();
  locked->Pitch = m_Pixels.Pitch();
  locked->pBits = m_Pixels.Row(UINT(area.top)) + size_t(area.left) * size_t(m_Pixels.Format().bytesPerPixel);
  m_Locked = true;
  // The pixels may change at any time until the unlock, which changes the version again.
  m_Pixels.Changed();
  return S_OK;
}

HRESULT Surface::UnlockRect() {
  if (!m_Locked) return D3DERR_INVALIDCALL;
  m_Locked = false;
  // Drops a decoded copy or opaque extent that was worked out while the caller was still writing.
  m_Pixels.Changed();
  return S_OK;
}

Surface* AsSurface(IDirect3DSurface8* surface) { return static_cast<Surface*>(surface); }

}  // namespace vost::d3d8
