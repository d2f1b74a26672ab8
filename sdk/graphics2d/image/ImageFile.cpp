#include "sdk/graphics2d/image/ImageFile.h"

#include "sdk/base/util/PathUtil.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

// The extension after the last dot of the last path component, lower-cased; Shift-JIS
// trail bytes are never taken for separators or dots.
std::string LowerExtension(const std::string& name) {
  std::string bare, extension;
  SplitExtension(name, bare, extension);
  return ToLowerPath(extension);
}

}  // namespace

bool CImageFile::Open(const std::string& fileName) {
  Close();
  if (LowerExtension(fileName) != "bmp") return false;
  m_Impl = std::make_unique<CImageFileBMP>();
  return m_Impl->Open(fileName);
}

void CImageFile::Close() { m_Impl.reset(); }
BYTE* CImageFile::GetBits() { return m_Impl ? m_Impl->GetBits() : nullptr; }
BYTE* CImageFile::GetAlphaBits() { return m_Impl ? m_Impl->GetAlphaBits() : nullptr; }
DWORD CImageFile::GetBitCount() { return m_Impl ? m_Impl->GetBitCount() : 0; }
SIZE CImageFile::GetSize() { return m_Impl ? m_Impl->GetSize() : SIZE{0, 0}; }
DWORD CImageFile::GetPitch() { return m_Impl ? m_Impl->GetPitch() : 0; }
DWORD CImageFile::GetAlphaPitch() { return m_Impl ? m_Impl->GetAlphaPitch() : 0; }
bool CImageFile::Draw(HDC hdc, int x, int y, int srcX, int srcY, int width, int height) {
  return m_Impl && m_Impl->Draw(hdc, x, y, srcX, srcY, width, height);
}
bool CImageFile::IsOpen() { return m_Impl && m_Impl->IsOpen(); }
std::string CImageFile::GetFileName() { return m_Impl ? m_Impl->GetFileName() : std::string(); }
CImageFile::~CImageFile() { Close(); }

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
