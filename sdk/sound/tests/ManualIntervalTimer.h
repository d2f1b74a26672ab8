// An interval timer stepped by the test, one millisecond at a time, calling back on the test's
// own thread; and an application that hands it out with its window.
#pragma once

#include "sdk/base/app/AppInterface.h"
#include "sdk/base/timer/IntervalTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ManualIntervalTimer : public VostGameSDK4th::Base::Timer::CIntervalTimer {
 public:
  // The base's own timer thread is never used here: it ends before the base is taken apart.
  ~ManualIntervalTimer() override {
    RequestStop();
    Stop();
  }
  DWORD Add(VostGameSDK4th::Base::Template::function_callback* callback, DWORD firstDelay, DWORD interval,
               DWORD limit) override {
    if (!callback) return 0;
    m_Entries.push_back(Entry{++m_LastId, std::unique_ptr<VostGameSDK4th::Base::Template::function_callback>(callback),
                            m_Now + firstDelay, interval, limit, 0, true, false});
    return m_LastId;
  }
  void Remove(DWORD id) override {
    for (Entry& e : m_Entries)
      if (e.id == id) e.alive = false;
  }
  void RemoveAll() override {
    for (Entry& e : m_Entries) e.alive = false;
  }
  void Pause(DWORD id) override {
    for (Entry& e : m_Entries)
      if (e.id == id) e.paused = true;
  }
  void Resume(DWORD id) override {
    for (Entry& e : m_Entries)
      if (e.id == id) e.paused = false;
  }
  void WaitRemoved(DWORD id) override {
    for (const Entry& e : m_Entries)
      if (e.id == id && e.alive) ADD_FAILURE() << "entry " << id << " still alive";
    Purge();
  }

  // One millisecond: every due entry is called, then the dead ones dropped.
  void Tick() {
    ++m_Now;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
      Entry& e = m_Entries[i];
      if (!e.alive) continue;
      if (e.paused) {
        ++e.due;
        continue;
      }
      if (m_Now < e.due) continue;
      e.due = m_Now + e.interval;
      m_Entries[i].callback->Call();  // may add entries (the vector may move) or remove this one
      if (m_Entries[i].limit != 0 && ++m_Entries[i].calls >= m_Entries[i].limit) m_Entries[i].alive = false;
    }
    Purge();
  }
  void Advance(DWORD milliseconds) {
    for (DWORD i = 0; i < milliseconds; ++i) Tick();
  }
  size_t LiveEntries() const {
    size_t n = 0;
    for (const Entry& e : m_Entries) n += e.alive;
    return n;
  }
  DWORD Now() const { return m_Now; }

 private:
  struct Entry {
    DWORD id;
    std::unique_ptr<VostGameSDK4th::Base::Template::function_callback> callback;
    DWORD due, interval, limit, calls;
    bool alive, paused;
  };
  void Purge() {
    std::erase_if(m_Entries, [](const Entry& e) { return !e.alive; });
  }

  std::vector<Entry> m_Entries;
  DWORD m_LastId = 1;
  DWORD m_Now = 0;
};

class TestApp : public VostGameSDK4th::Base::AppFrame::IAppBase {
 public:
  TestApp(HWND window, ManualIntervalTimer* timer) : window(window), m_Timer(timer) {}
  void Main() override {}
  bool Run() override { return false; }
  void Close() override {}
  void ForceClose() override {}
  bool PumpMessage() override { return false; }
  void RequestQuit() override {}
  VostGameSDK4th::Base::AppFrame::IWindow* GetWindow() override { return nullptr; }
  HWND GetHWnd() override { return window; }
  VostGameSDK4th::Base::Timer::CIntervalTimer* GetIntervalTimer() override { return m_Timer; }

 private:
  HWND window;
  ManualIntervalTimer* m_Timer;
};
