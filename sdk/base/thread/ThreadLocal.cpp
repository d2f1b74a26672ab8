/*
 * Keeps the registry of per-thread values and counts COM start-ups for each thread. The count is
 * itself such a per-thread value: its entry appears with a thread's first ComInitialize and goes
 * with the matching last ComUninitialize.
 */
#include "sdk/base/thread/ThreadLocal.h"

#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/thread/FunctionCallback.h"
#include "sdk/base/thread/StaticInstance.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Thread {

ThreadLocalManager::ThreadLocalManager() {
  AppFrame::CAppInitializer::AddInitCallback(
      new Template::function_callback_vm0<ThreadLocalManager>(this, &ThreadLocalManager::_OnAppInit));
}

ThreadLocalManager* ThreadLocalManager::GetInstance() { return StaticInstance<ThreadLocalManager>::Get(); }

void ThreadLocalManager::Register(ThreadLocalBase* value) {
  CCriticalLock lock(&m_Lock);
  m_Values.push_back(value);
}

void ThreadLocalManager::Unregister(ThreadLocalBase* value) {
  CCriticalLock lock(&m_Lock);
  m_Values.erase(std::remove(m_Values.begin(), m_Values.end(), value), m_Values.end());
}

void ThreadLocalManager::_OnAppInit() {
  CCriticalLock lock(&m_Lock);
  // A marked value no longer unregisters itself in its destructor.
  for (ThreadLocalBase* value : m_Values) value->SetInitialized(true);
}

}  // namespace VostGameSDK4th::Base::Thread

namespace {
using VostGameSDK4th::Base::Thread::CCriticalLock;
using VostGameSDK4th::Base::Thread::CCriticalSection;
using VostGameSDK4th::Base::Thread::ThreadLocal;

CCriticalSection g_ComLock;
ThreadLocal<int> g_ComCount;
}  // namespace

bool ComInitialize() {
  CCriticalLock lock(&g_ComLock);
  if (!g_ComCount.Get()) g_ComCount.Set(0);
  int count = *g_ComCount.Get();
  // A nested call, with a count of 1 or more, skips CoInitialize and only raises the count.
  if (count != 0 || SUCCEEDED(CoInitialize(nullptr))) {
    g_ComCount.Set(count + 1);
    return true;
  }
  // After a failure the thread keeps no entry, so a ComUninitialize from it finds null and does
  // nothing.
  g_ComCount.ReleaseCurrent();
  return false;
}

void ComUninitialize() {
  CCriticalLock lock(&g_ComLock);
  int* count = g_ComCount.Get();
  if (!count) return;
  if (--*count != 0) return;
  CoUninitialize();
  g_ComCount.ReleaseCurrent();
}
