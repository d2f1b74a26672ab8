#include "sdk/graphics2d/image/ImageFileReader.h"

#include "sdk/base/file/File.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

// Loose files and archive entries alike, in one read.
bool ReadImageFileBytes(const std::string& fileName, std::vector<BYTE>& bytes) {
  File::CFile file;
  if (file.Load(fileName) != 1) return false;
  const int size = file.GetSize();
  if (size < 0) return false;
  // A spare byte of room: the BMP reader keeps the bytes as its pixels with a zero after them.
  bytes.reserve(static_cast<size_t>(size) + 1);
  bytes.assign(static_cast<size_t>(size), 0);
  const bool whole = size == 0 || file.Read(bytes.data(), static_cast<unsigned>(size), 1) == 1;
  file.Close();
  return whole;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
