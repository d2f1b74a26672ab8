// Whole-file reads of pictures, by the framework's (Windows-style) file names.
#pragma once

#include <string>

#include "sdk/base/file/IFile.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

// The whole file, with room for a byte more; false when it cannot be read whole.
bool ReadImageFileBytes(const std::string& fileName, File::ByteBuffer& bytes);

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
