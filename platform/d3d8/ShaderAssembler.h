// Assembles vs.1.0/1.1 and ps.1.0-1.4 text into shader tokens (what D3DXAssembleShader does).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace vost::d3d8 {

// False with a message "(line): error: ..." on a syntax error.
bool AssembleShader(std::string_view text, std::vector<DWORD>* tokens, std::string* error);

}  // namespace vost::d3d8
