#include "sdk/graphics2d/image/ImageFileReader.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

// Loose files only, until pictures are read through the file layer with its archives.
bool ReadImageFileBytes(const std::string& fileName, std::vector<BYTE>& bytes) {
  std::string path = fileName;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
