// The BMP reader: 8-bit (expanded through the palette), 24-bit and 32-bit files, rows kept
// bottom-up; top-down files are turned over on reading.
#pragma once

#include <vector>

#include "sdk/base/file/IFile.h"
#include "sdk/graphics2d/image/ImageFile.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CImageFileBMP : public IImageFile {
 public:
  CImageFileBMP();
  bool Open(const std::string& fileName) override;
  void Close() override;
  BYTE* GetBits() override;
  BYTE* GetAlphaBits() override;
  DWORD GetBitCount() override;
  SIZE GetSize() override;
  DWORD GetPitch() override;
  DWORD GetAlphaPitch() override;
  bool Draw(HDC hdc, int x, int y, int srcX, int srcY, int width, int height) override;
  bool IsOpen() override;
  std::string GetFileName() override;
  ~CImageFileBMP() override;
  virtual DWORD CalcPitch(DWORD bitCount, LONG width);
  virtual DWORD CalcAlphaPitch(LONG width);

  // Reads a BMP image from the bytes of a file; false (and closed) for anything it refuses. The
  // bytes are taken over: a bottom-up file's rows become the image's without a copy.
  bool OpenFromBytes(File::ByteBuffer file);
  bool OpenFromBytes(const std::vector<BYTE>& file);
  // Takes the alpha companion's bytes over; false (no alpha) when they are too few.
  bool SetAlphaFromBytes(File::ByteBuffer alp);
  bool SetAlphaFromBytes(const std::vector<BYTE>& alp);

 private:
  bool ReadPixels(File::ByteBuffer& file, size_t offset);
  bool ReadIndexedPixels(File::ByteBuffer& file);

  BITMAPFILEHEADER m_FileHeader;
  BITMAPINFOHEADER m_InfoHeader;
  File::ByteBuffer m_Bits;
  size_t m_BitsAt = 0;  // where the rows start in m_Bits (a bottom-up file keeps its headers before them)
  File::ByteBuffer m_AlphaBits;
  std::string m_FileName;
};

// The companion of an image path: same folder and name, extension ".alp", "\" separators.
std::string AlphaCompanionPath(const std::string& imagePath);

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
