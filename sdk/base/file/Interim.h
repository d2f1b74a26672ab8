// Kept for code written before the base runtime's path utilities and debug log existed: the
// same names, forwarded. New code includes sdk/base/util/PathUtil.h and DebugLog.h directly.
#pragma once

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::Base::File::Interim {

using ::CollapseBackslashes;
using ::DebugLog;
using ::ToBackslashPath;
using ::ToLowerPath;
using ::ToSlashPath;

}  // namespace VostGameSDK4th::Base::File::Interim
