// Whole-file reads of pictures, by the framework's (Windows-style) file names.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

bool ReadImageFileBytes(const std::string& fileName, std::vector<BYTE>& bytes);

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
