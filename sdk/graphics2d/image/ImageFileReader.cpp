#include "sdk/graphics2d/image/ImageFileReader.h"

#include "sdk/base/file/File.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

// Loose files and archive entries alike, in one read; an entry's decoded bytes are taken over.
bool ReadImageFileBytes(const std::string& fileName, File::ByteBuffer& bytes) {
  File::CFile file;
  return file.Load(fileName) == 1 && file.TakeWhole(bytes);
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
