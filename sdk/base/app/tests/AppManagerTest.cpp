/*
 * Checks how the manager maps threads to applications. Stub applications are registered on
 * short-lived threads, and the answers are compared on the registering thread, on threads attached
 * to it and on unrelated ones. The manager is a single shared object, so each test unregisters
 * what it registered. The last test uses a real window to see that message hooks reach it.
 */
#include <gtest/gtest.h>

#include "sdk/base/app/AppManager.h"
#include "sdk/base/window/Window.h"

#include <thread>

namespace VostGameSDK4th::Base::AppFrame {
namespace {

// An application whose window object exists but never opens a window.
class StubApp : public IAppBase {
 public:
  explicit StubApp(HWND handle) : m_Handle(handle) {}
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void ForceClose() override {}
  bool PumpMessage() override { return false; }
  void RequestQuit() override {}
  IWindow* GetWindow() override { return &window; }
  HWND GetHWnd() override { return m_Handle; }
  Timer::CIntervalTimer* GetIntervalTimer() override { return nullptr; }
  CWindow window;

 private:
  HWND m_Handle;
};

// These handles are only compared; no window call receives one.
HWND FakeHandle(uintptr_t value) { return reinterpret_cast<HWND>(value); }

// Gives the work a thread id of its own and waits for it, so the steps run in a fixed order and
// locals captured by reference stay alive.
template <typename Work>
void OnThread(Work work) {
  std::thread thread(work);
  thread.join();
}

TEST(AppManagerTest, UnknownThreadsGetNothing) {
  CAppManager* manager = CAppManager::GetInstance();
  EXPECT_EQ(manager->GetHWnd(), nullptr);
  EXPECT_EQ(manager->GetAppBase(), nullptr);
  // With no entry for this thread there is nothing to change, and attaching to an owner without an
  // entry must leave the thread unknown.
  manager->UnregisterAppBase(nullptr);
  manager->AttachThread(0xFFFFFFF0u);
  EXPECT_EQ(GetCurrentAppHWnd(), nullptr);
}

TEST(AppManagerTest, AttachedThreadsAnswerForTheirApplication) {
  CAppManager* manager = CAppManager::GetInstance();
  StubApp game(FakeHandle(0x100)), debug(FakeHandle(0x200));
  OnThread([&] {
    manager->RegisterAppBase(&game);
    DWORD owner = GetCurrentThreadId();
    OnThread([&] {
      manager->AttachThread(owner);
      manager->AttachThread(owner);  // listed twice, found the same
      EXPECT_EQ(manager->GetAppBase(), &game);
      EXPECT_EQ(manager->GetHWnd(), FakeHandle(0x100));
      // Registering from an attached thread changes the entry it belongs to.
      manager->RegisterAppBase(&debug);
      EXPECT_EQ(manager->GetAppBase(), &debug);
    });
    // The change made on the attached thread is seen by the owner, since both use one entry.
    EXPECT_EQ(manager->GetAppBase(), &debug);
    OnThread([&] {
      manager->RegisterAppBase(&game);  // a second application thread has its own entry
      EXPECT_EQ(manager->GetHWnd(), FakeHandle(0x100));
      manager->UnregisterAppBase(&game);
    });
    EXPECT_EQ(manager->GetHWnd(), FakeHandle(0x200));
    // The application is a local of this test and Windows may reuse thread ids, so an entry left
    // behind could hand a later thread a dead pointer.
    manager->UnregisterAppBase(&debug);
    EXPECT_EQ(manager->GetAppBase(), nullptr);
  });
}

TEST(AppManagerTest, EntryStaysWhileTheFrameIsRegistered) {
  CAppManager* manager = CAppManager::GetInstance();
  StubApp game(FakeHandle(0x300));
  auto* frame = reinterpret_cast<CAppFrame*>(0x1234);  // only compared, never used
  OnThread([&] {
    manager->RegisterAppBase(&game);
    manager->RegisterAppFrame(frame);
    DWORD owner = GetCurrentThreadId();
    manager->UnregisterAppBase(&game);
    // The frame still holds the entry, but without an application both answers are null.
    EXPECT_EQ(manager->GetAppBase(), nullptr);
    EXPECT_EQ(manager->GetHWnd(), nullptr);
    manager->RegisterAppBase(&game);  // the same entry again
    OnThread([&] {
      manager->AttachThread(owner);
      EXPECT_EQ(manager->GetAppBase(), &game);
    });
    manager->UnregisterAppBase(&game);
    // The frame goes last; with both pointers gone nothing keeps the entry.
    manager->UnregisterAppFrame(frame);
  });
}

class UserMessageCounter : public IWinMsgHook {
 public:
  // A result other than 0 becomes the answer to the sender, so the first WM_USER yields 1; other
  // messages get 0 and pass on to the window.
  LRESULT OnWindowMessage(HWND, UINT message, WPARAM, LPARAM) override { return message == WM_USER ? ++count : 0; }
  int count = 0;
};

TEST(AppManagerTest, HooksGoToTheCallingThreadsWindow) {
  CAppManager* manager = CAppManager::GetInstance();
  UserMessageCounter hook;
  // The null handle shows that hooks are added through GetWindow and not through GetHWnd.
  StubApp app(nullptr);
  CWindowInfo info;
  ASSERT_TRUE(app.window.Create(&info));
  manager->AddWinMsgHook(&hook);  // no application yet: nothing
  manager->RegisterAppBase(&app);
  manager->AddWinMsgHook(&hook);
  EXPECT_EQ(SendMessageA(app.window.GetHWnd(), WM_USER, 0, 0), 1);
  manager->RemoveWinMsgHook(&hook);
  EXPECT_EQ(SendMessageA(app.window.GetHWnd(), WM_USER, 0, 0), 0);
  // This ran on the test thread itself, which other tests expect to be unknown.
  manager->UnregisterAppBase(&app);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::AppFrame
