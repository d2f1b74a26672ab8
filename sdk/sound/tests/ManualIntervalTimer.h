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
    entries.push_back(Entry{++lastId, std::unique_ptr<VostGameSDK4th::Base::Template::function_callback>(callback),
                            now + firstDelay, interval, limit, 0, true, false});
    return lastId;
  }
  void Remove(DWORD id) override {
    for (Entry& e : entries)
      if (e.id == id) e.alive = false;
  }
  void RemoveAll() override {
    for (Entry& e : entries) e.alive = false;
  }
  void Pause(DWORD id) override {
    for (Entry& e : entries)
      if (e.id == id) e.paused = true;
  }
  void Resume(DWORD id) override {
    for (Entry& e : entries)
      if (e.id == id) e.paused = false;
  }
  void WaitRemoved(DWORD id) override {
    for (const Entry& e : entries)
      if (e.id == id && e.alive) ADD_FAILURE() << "entry " << id << " still alive";
    Purge();
  }

  // One millisecond: every due entry is called, then the dead ones dropped.
  void Tick() {
    ++now;
    for (size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      if (!e.alive) continue;
      if (e.paused) {
        ++e.due;
        continue;
      }
      if (now < e.due) continue;
      e.due = now + e.interval;
      entries[i].callback->Call();  // may add entries (the vector may move) or remove this one
      if (entries[i].limit != 0 && ++entries[i].calls >= entries[i].limit) entries[i].alive = false;
    }
    Purge();
  }
  void Advance(DWORD milliseconds) {
    for (DWORD i = 0; i < milliseconds; ++i) Tick();
  }
  size_t LiveEntries() const {
    size_t n = 0;
    for (const Entry& e : entries) n += e.alive;
    return n;
  }
  DWORD Now() const { return now; }

 private:
  struct Entry {
    DWORD id;
    std::unique_ptr<VostGameSDK4th::Base::Template::function_callback> callback;
    DWORD due, interval, limit, calls;
    bool alive, paused;
  };
  void Purge() {
    std::erase_if(entries, [](const Entry& e) { return !e.alive; });
  }

  std::vector<Entry> entries;
  DWORD lastId = 1;
  DWORD now = 0;
};

class TestApp : public VostGameSDK4th::Base::AppFrame::IAppBase {
 public:
  TestApp(HWND window, ManualIntervalTimer* timer) : window(window), timer(timer) {}
  void Main() override {}
  bool Run() override { return false; }
  void Close() override {}
  void ForceClose() override {}
  bool PumpMessage() override { return false; }
  void RequestQuit() override {}
  VostGameSDK4th::Base::AppFrame::IWindow* GetWindow() override { return nullptr; }
  HWND GetHWnd() override { return window; }
  VostGameSDK4th::Base::Timer::CIntervalTimer* GetIntervalTimer() override { return timer; }

 private:
  HWND window;
  ManualIntervalTimer* timer;
};
