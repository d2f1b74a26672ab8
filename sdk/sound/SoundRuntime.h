// The base-runtime services the sound layer uses, gathered in one place.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"
#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/thread/Thread.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/sound/InterimRuntime.h"

namespace VostGameSDK4th::Base::Sound {

using Interim::ComInitialize;
using Interim::ComUninitialize;
using Interim::CTimer;
using Interim::GetAppWindow;
using Interim::IWinMsgHook;
using Thread::CCriticalLock;
using Thread::CCriticalSection;
using Thread::CEventManual;
using Thread::CThread;
using Thread::StaticInstance;

}  // namespace VostGameSDK4th::Base::Sound
