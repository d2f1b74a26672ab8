// Picture files: BMP images with an optional `.alp` companion of one alpha byte per pixel.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/Windows.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class IImageFile {
 public:
  virtual bool Open(const std::string& fileName) = 0;
  virtual void Close() = 0;
  // Pixel rows bottom-up, as in a BMP file.
  virtual BYTE* GetBits() = 0;
  // Alpha rows top-down, or null without a companion.
  virtual BYTE* GetAlphaBits() = 0;
  virtual DWORD GetBitCount() = 0;
  virtual SIZE GetSize() = 0;
  virtual DWORD GetPitch() = 0;
  virtual DWORD GetAlphaPitch() = 0;
  virtual bool Draw(HDC hdc, int x, int y, int srcX, int srcY, int width, int height) = 0;
  virtual bool IsOpen() = 0;
  virtual std::string GetFileName() = 0;
  virtual ~IImageFile() = default;
};

// Chooses the reader by the file's extension; "bmp" is the only kind.
class CImageFile : public IImageFile {
 public:
  CImageFile() = default;
  CImageFile(const CImageFile&) = delete;
  CImageFile& operator=(const CImageFile&) = delete;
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
  ~CImageFile() override;

 private:
  std::unique_ptr<IImageFile> m_Impl;
};

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
