// The base-runtime services the sound layer uses, gathered in one place.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/app/AppInterface.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/math/Counter.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"
#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/thread/Thread.h"
#include "sdk/base/thread/ThreadLocal.h"
#include "sdk/base/timer/IntervalTimer.h"
#include "sdk/base/timer/Timer.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/window/WinMsgHook.h"

namespace VostGameSDK4th::Base::Sound {

using AppFrame::CAppManager;
using AppFrame::IAppBase;
using AppFrame::IWinMsgHook;
using Math::CLinearCounter;
using Math::CLogCounter;
using Timer::CTimer;
using Timer::IIntervalTimer;
using Thread::CCriticalLock;
using Thread::CCriticalSection;
using Thread::CEventManual;
using Thread::CThread;
using Thread::StaticInstance;
using Template::function_callback_vm0;

}  // namespace VostGameSDK4th::Base::Sound
