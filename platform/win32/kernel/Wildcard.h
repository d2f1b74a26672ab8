// Inside the kernel layer: Windows wildcard matching of Shift-JIS names.
#pragma once

#include <string>

namespace vost::kernel {

// '*' matches any run, '?' one character (a two-byte character counts as one); letters match
// without regard to case. A pattern ending in ".*" also matches names without a dot, and one
// ending in "." matches names without a dot by the rest of the pattern.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

}  // namespace vost::kernel
