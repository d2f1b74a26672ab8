// The installer's dialogs and pictures, registered for its module.
#pragma once

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th::Installer {

enum InstallerResourceId {
  kLargeProgressDialog = 101,
  kLargePicture = 102,
  kFinishDialog = 103,
  kFinishPicture = 104,
  kSmallProgressDialog = 105,
};

enum InstallerControlId {
  kProgressBar = 1001,
  kPicture = 1002,
  kStatusText = 1003,
  kPercentText = 1004,
};

void RegisterInstallerResources(HINSTANCE instance);

}  // namespace VostGameSDK4th::Installer
