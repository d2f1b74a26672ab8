#include "sdk/sound/InterimRuntime.h"

namespace VostGameSDK4th::Base::Sound::Interim {

bool ComInitialize() { return SUCCEEDED(CoInitialize(nullptr)); }

void ComUninitialize() { CoUninitialize(); }

HWND GetAppWindow() { return nullptr; }

}  // namespace VostGameSDK4th::Base::Sound::Interim
