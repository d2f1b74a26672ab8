/*
 * Turns the bytes of a BMP file into one block of bottom-up rows and serves pointers, sizes and
 * drawing from it. Open reads the file and hands it to OpenFromBytes, which checks the headers and
 * passes the buffer to ReadPixels, by way of ReadIndexedPixels for 8-bit files; the alpha
 * companion comes last, as its size is checked against the picture's. m_InfoHeader describes the
 * rows as held in memory, so code that changes the rows must update it too. A non-empty m_Bits is
 * what counts as open.
 */
#include "sdk/graphics2d/image/ImageFileBMP.h"

#include <cstring>
#include <utility>

#include "sdk/base/util/PathUtil.h"
#include "sdk/graphics2d/image/ImageFileReader.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

constexpr size_t kFileHeaderSize = 14;
// Applied to a single row, this limit also keeps CalcPitch within a DWORD: a 32-bit image
// 0x40000000 pixels wide would need 2^32 bytes a row, which wraps to a pitch of 0.
constexpr size_t kMaxImageBytes = size_t(1) << 30;

// A 32-bit file with a V4 or V5 header may say "bit fields" when its masks are those of the
// ordinary layout (blue, green, red, fourth byte), which is how the rows are read anyway.
bool HasOrdinaryBitFields(const File::ByteBuffer& file, const BITMAPINFOHEADER& h) {
  constexpr DWORD kV4HeaderSize = 108;
  constexpr size_t kMasksAt = kFileHeaderSize + sizeof(BITMAPINFOHEADER);
  if (h.biCompression != BI_BITFIELDS || h.biBitCount != 32 || h.biSize < kV4HeaderSize) return false;
  DWORD masks[4];  // red, green, blue, alpha; the caller checked that the header lies in the file
  std::memcpy(masks, &file[kMasksAt], sizeof masks);
  // In little-endian order the red mask 0x00FF0000 picks the third byte, so these masks mean blue
  // first. A fourth mask of zero, for an unused byte, passes too.
  return masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF &&
         (masks[3] == 0xFF000000 || masks[3] == 0);
}

}  // namespace

// The dot counts only inside the last component: "img/face.bmp" gives "img\face.alp", while
// "pic.v2/face" has its dot in the folder and gives "pic.v2\face.alp".
std::string AlphaCompanionPath(const std::string& imagePath) {
  const std::string path = CollapseBackslashes(ToBackslashPath(imagePath));
  const size_t nameStart = FindLastSeparator(path) + 1;  // 0 without a folder
  const size_t dot = path.rfind('.');                     // '.' is never a second byte
  return path.substr(0, dot != std::string::npos && dot >= nameStart ? dot : path.size()) + ".alp";
}

CImageFileBMP::CImageFileBMP() : m_FileHeader{}, m_InfoHeader{} {}

CImageFileBMP::~CImageFileBMP() { Close(); }

// Rounds a row up to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and give 16.
// Other depths give 0, which is also what a closed image, with its zeroed header, reports.
DWORD CImageFileBMP::CalcPitch(DWORD bitCount, LONG width) {
  DWORD bytes;
  switch (bitCount) {
    case 8: bytes = static_cast<DWORD>(width); break;
    case 24: bytes = static_cast<DWORD>(width) * 3; break;
    case 32: bytes = static_cast<DWORD>(width) * 4; break;
    default: bytes = 0; break;
  }
  return (bytes + 3) & ~3u;
}

// Alpha rows have no padding, unlike the pixel rows.
DWORD CImageFileBMP::CalcAlphaPitch(LONG width) { return static_cast<DWORD>(width); }

bool CImageFileBMP::Open(const std::string& fileName) {
  Close();
  File::ByteBuffer file;
  if (!ReadImageFileBytes(fileName, file) || !OpenFromBytes(std::move(file))) {
    Close();
    return false;
  }
  File::ByteBuffer alp;
  // A missing or short companion is no error; the image simply opens without alpha.
  if (ReadImageFileBytes(AlphaCompanionPath(fileName), alp)) SetAlphaFromBytes(std::move(alp));
  // Set last because OpenFromBytes calls Close, which clears the name.
  m_FileName = fileName;
  return true;
}

bool CImageFileBMP::OpenFromBytes(const std::vector<BYTE>& file) {
  return OpenFromBytes(File::ByteBuffer(file.begin(), file.end()));
}

bool CImageFileBMP::OpenFromBytes(File::ByteBuffer file) {
  Close();
  if (file.size() < kFileHeaderSize + sizeof(BITMAPINFOHEADER)) return false;
  // Copied out with memcpy because the info header starts at byte 14, where its DWORD fields are
  // not aligned.
  std::memcpy(&m_FileHeader, file.data(), kFileHeaderSize);
  std::memcpy(&m_InfoHeader, file.data() + kFileHeaderSize, sizeof(BITMAPINFOHEADER));
  const BITMAPINFOHEADER& h = m_InfoHeader;
  const bool depthOk = h.biBitCount == 8 || h.biBitCount == 24 || h.biBitCount == 32;
  // A row must fit the largest image as read (an 8-bit row widens to three bytes a pixel), so that
  // no pitch wraps around.
  const uint64_t rowBytes = uint64_t(h.biWidth > 0 ? h.biWidth : 0) * (h.biBitCount == 8 ? 3 : h.biBitCount / 8);
  // INT32_MIN is refused because ReadPixels negates a negative height, and that value has no
  // positive counterpart.
  const bool sizeOk = h.biWidth > 0 && rowBytes <= kMaxImageBytes && h.biHeight != 0 && h.biHeight != INT32_MIN &&
                      h.biSize >= sizeof(BITMAPINFOHEADER) && h.biSize < file.size();
  // sizeOk must be tested first: HasOrdinaryBitFields reads the masks at bytes 54 to 69, which
  // exist because the file is longer than biSize and biSize is at least 108 there.
  const bool compressionOk = h.biCompression == BI_RGB || (sizeOk && HasOrdinaryBitFields(file, h));
  if (m_FileHeader.bfType != 0x4D42 || !depthOk || !sizeOk || !compressionOk) {
    Close();
    return false;
  }
  const bool ok = h.biBitCount == 8 ? ReadIndexedPixels(file)
                                    : ReadPixels(file, kFileHeaderSize + h.biSize);
  // The headers are already in the members at this point, so without Close a failed image would
  // still report a size.
  if (!ok) Close();
  return ok;
}

// Rows into the buffer bottom-up, with one spare zero byte after them; a top-down file (negative
// height) is turned over, a bottom-up one keeps its rows where they are in its own buffer.
bool CImageFileBMP::ReadPixels(File::ByteBuffer& file, size_t offset) {
  const LONG height = m_InfoHeader.biHeight < 0 ? -m_InfoHeader.biHeight : m_InfoHeader.biHeight;
  const size_t pitch = CalcPitch(m_InfoHeader.biBitCount, m_InfoHeader.biWidth);
  const size_t bytes = pitch * static_cast<size_t>(height);
  // The pitch is not zero, as OpenFromBytes has checked depth and width, and dividing back catches
  // a product that wrapped. The offset is compared before the subtraction, which would otherwise
  // wrap: a 60-byte file with biSize 50 puts the rows at 64.
  if (bytes / pitch != static_cast<size_t>(height) || bytes > kMaxImageBytes ||
      offset > file.size() || file.size() - offset < bytes)
    return false;
  if (m_InfoHeader.biHeight > 0) {
    m_Bits = std::move(file);
    // Cuts off whatever follows the rows. The headers stay in front of them, and m_BitsAt skips
    // over those.
    m_Bits.resize(offset + bytes);
    m_Bits.push_back(0);
    m_BitsAt = offset;
    return true;
  }
  m_Bits.resize(bytes + 1);
  m_Bits[bytes] = 0;
  m_BitsAt = 0;
  for (LONG y = 0; y < height; ++y)
    std::memcpy(&m_Bits[y * pitch], &file[offset + (height - 1 - y) * pitch], pitch);
  // The rows are now bottom-up, so the height must turn positive for GetSize, Draw and the alpha
  // size check.
  m_InfoHeader.biHeight = height;
  return true;
}

bool CImageFileBMP::ReadIndexedPixels(File::ByteBuffer& file) {
  // A count of 0 or above 255 means a full palette. With 16 colours only 64 bytes are read, and
  // indices from 16 up become black from the zeroed table.
  const DWORD colours = m_InfoHeader.biClrUsed && m_InfoHeader.biClrUsed < 256 ? m_InfoHeader.biClrUsed : 256;
  const size_t paletteAt = kFileHeaderSize + m_InfoHeader.biSize;
  if (file.size() < paletteAt + colours * 4) return false;
  RGBQUAD palette[256] = {};
  // The palette has to be copied before ReadPixels, which may move the file's buffer away.
  std::memcpy(palette, &file[paletteAt], colours * 4);
  const LONG width = m_InfoHeader.biWidth;
  // Read the indices as an 8-bit image, then widen every row through the palette.
  if (!ReadPixels(file, paletteAt + colours * 4)) return false;
  const File::ByteBuffer indexFile = std::move(m_Bits);
  // Taken while m_BitsAt still holds the offset of the index rows; the widened rows start at 0.
  const BYTE* indices = indexFile.data() + m_BitsAt;
  m_BitsAt = 0;
  const size_t indexPitch = CalcPitch(8, width);
  const size_t pitch = CalcPitch(24, width);
  const LONG height = m_InfoHeader.biHeight;
  // Checked again because widening can triple the size. Three times the first limit still stays
  // below 2^32, so the product cannot wrap.
  if (pitch * static_cast<size_t>(height) > kMaxImageBytes) return false;
  m_InfoHeader.biBitCount = 24;
  m_Bits.assign(pitch * static_cast<size_t>(height) + 1, 0);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      const RGBQUAD& c = palette[indices[y * indexPitch + x]];
      BYTE* p = &m_Bits[y * pitch + x * 3];
      p[0] = c.rgbBlue;
      p[1] = c.rgbGreen;
      p[2] = c.rgbRed;
    }
  return true;
}

bool CImageFileBMP::SetAlphaFromBytes(const std::vector<BYTE>& alp) {
  return SetAlphaFromBytes(File::ByteBuffer(alp.begin(), alp.end()));
}

bool CImageFileBMP::SetAlphaFromBytes(File::ByteBuffer alp) {
  // Any earlier alpha is dropped first, so a failed call leaves the image without alpha. A 100x50
  // picture needs at least 5000 bytes, and more are cut off.
  m_AlphaBits.clear();
  const size_t bytes = static_cast<size_t>(CalcAlphaPitch(m_InfoHeader.biWidth)) *
                       static_cast<size_t>(m_InfoHeader.biHeight);
  if (!IsOpen() || alp.size() < bytes) return false;
  m_AlphaBits = std::move(alp);
  m_AlphaBits.resize(bytes);
  m_AlphaBits.push_back(0);
  return true;
}

void CImageFileBMP::Close() {
  // Clearing alone would keep the capacity; shrink_to_fit asks for the memory back.
  m_Bits.clear();
  m_Bits.shrink_to_fit();
  m_BitsAt = 0;
  m_AlphaBits.clear();
  m_AlphaBits.shrink_to_fit();
  m_FileHeader = {};
  m_InfoHeader = {};
  m_FileName.clear();
}

BYTE* CImageFileBMP::GetBits() { return m_Bits.empty() ? nullptr : m_Bits.data() + m_BitsAt; }
BYTE* CImageFileBMP::GetAlphaBits() { return m_AlphaBits.empty() ? nullptr : m_AlphaBits.data(); }
DWORD CImageFileBMP::GetBitCount() { return m_InfoHeader.biBitCount; }
SIZE CImageFileBMP::GetSize() { return SIZE{m_InfoHeader.biWidth, m_InfoHeader.biHeight}; }
DWORD CImageFileBMP::GetPitch() { return CalcPitch(m_InfoHeader.biBitCount, m_InfoHeader.biWidth); }
DWORD CImageFileBMP::GetAlphaPitch() {
  return m_AlphaBits.empty() ? 0 : CalcAlphaPitch(m_InfoHeader.biWidth);
}
bool CImageFileBMP::IsOpen() { return !m_Bits.empty(); }
std::string CImageFileBMP::GetFileName() { return m_FileName; }

bool CImageFileBMP::Draw(HDC hdc, int x, int y, int srcX, int srcY, int width, int height) {
  if (!IsOpen()) return false;
  const SIZE size = GetSize();
  // Only when both are zero is the whole image meant.
  if (width == 0 && height == 0) {
    width = size.cx;
    height = size.cy;
  }
  BITMAPINFO info{};
  info.bmiHeader = m_InfoHeader;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // srcY counts from the top, but GDI counts the source of a bottom-up bitmap from its lowest row:
  // 30 rows from srcY 10 of a 100-row image start at 60.
  const int lines = SetDIBitsToDevice(hdc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height),
                                      srcX, size.cy - height - srcY, 0, static_cast<UINT>(size.cy),
                                      GetBits(), &info, DIB_RGB_COLORS);
  return lines > 0;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
