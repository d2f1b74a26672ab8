#include <gtest/gtest.h>

#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/tests/HelperProcess.h"
#include "platform/win32/user/Display.h"
#include "platform/win32/user/Present.h"
#include "platform/win32/user/UserText.h"
#include "platform/win32/user/WorkArea.h"
#include "platform/win32/user/tests/PrivateXServer.h"
#include "platform/win32/user/tests/UserTestWindow.h"
#include "testsupport/OwnProcessTest.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vost::user::test {
namespace {

TEST(WindowClassTest, RegistersOnceAndFindsSystemClassesIgnoringCase) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.lpszClassName = "OnceOnly";
  EXPECT_NE(RegisterClassExA(&windowClass), 0);
  EXPECT_EQ(RegisterClassExA(&windowClass), 0);
  WNDCLASSEXA found{};
  EXPECT_TRUE(GetClassInfoExA(nullptr, "onceonly", &found));
  EXPECT_EQ(found.lpfnWndProc, &RecordingProc);
  EXPECT_TRUE(GetClassInfoExA(nullptr, "ListBox", &found));
  EXPECT_FALSE(GetClassInfoExA(nullptr, "NoSuchClass", &found));
  // An application class may take a system class's name in another case.
  windowClass.lpszClassName = "Button";
  EXPECT_NE(RegisterClassExA(&windowClass), 0);
  EXPECT_TRUE(GetClassInfoExA(nullptr, "BUTTON", &found));
  EXPECT_EQ(found.lpfnWndProc, &RecordingProc);
  EXPECT_TRUE(UnregisterClassA("Button", nullptr));
  EXPECT_TRUE(UnregisterClassA("OnceOnly", nullptr));
}

TEST(WindowTest, CreationSendsCreateMessagesAndKeepsPointerSizedValues) {
  Log().clear();
  HWND window = CreateRecordingWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_GE(Log().size(), 2u);
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(Log()[1].message, static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(Log()[0].create.cx, 320);
  EXPECT_EQ(Log()[1].create.cx, 320);
  EXPECT_EQ(Log()[1].create.y, 20);

  int object = 0;
  EXPECT_EQ(SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
  EXPECT_EQ(GetWindowLongA(window, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&object));
  EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
}

TEST(WindowTest, FrameAndClientRectanglesAgree) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT adjusted{0, 0, 640, 480};
  ASSERT_TRUE(AdjustWindowRectEx(&adjusted, style, FALSE, 0));
  EXPECT_LT(adjusted.top, adjusted.left);  // the caption is above the client area
  HWND window = CreateRecordingWindow(style, adjusted.right - adjusted.left, adjusted.bottom - adjusted.top);
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  ASSERT_TRUE(SetWindowPos(window, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  POINT point{0, 0};
  ASSERT_TRUE(ClientToScreen(window, &point));
  EXPECT_EQ(point.x, 50 - adjusted.left);
  EXPECT_EQ(point.y, 60 - adjusted.top);
  ASSERT_TRUE(ScreenToClient(window, &point));
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 0);
  DestroyWindow(window);
}

// The window system shows a window wholly on the desktop: where it was asked when it fits there,
// moved in when it would stand partly off; one larger than the desktop shows scaled down to fit,
// keeping its shape, at the top left, while its client area keeps its size.
TEST(WindowTest, TheShownWindowStandsOnTheDesktop) {
  struct Case {
    int desktopWidth, desktopHeight;
    int clientWidth, clientHeight;
    int x, y;  // where the window asks its frame to be
    SDL_Rect shown;
  };
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT frame{0, 0, 0, 0};
  ASSERT_TRUE(AdjustWindowRectEx(&frame, style, FALSE, 0));
  const int left = -frame.left, top = -frame.top;
  const Case cases[] = {
      // A centred 800x600 window on an 800x600 desktop; on an 800x450 one; 800x450 on 800x450.
      {800, 600, 800, 600, (800 - 800 - 2 * left) / 2, (600 - 600 - top - left) / 2, {0, 0, 800, 600}},
      {800, 450, 800, 600, (800 - 800 - 2 * left) / 2, (450 - 600 - top - left) / 2, {0, 0, 600, 450}},
      {800, 450, 800, 450, 0, (450 - 450 + top - left) / 2, {0, 0, 800, 450}},
      {640, 480, 1280, 720, 0, 0, {0, top, 640, 360}},  // as wide as the desktop: its left edge
      // Fits where it is: kept.
      {1920, 1080, 800, 600, 557, 227, {557 + left, 227 + top, 800, 600}},
      // Partly off the bottom right, and off the top left.
      {800, 600, 320, 200, 700, 500, {800 - 320, 600 - 200, 320, 200}},
      {800, 600, 320, 200, -100, -50, {0, 0, 320, 200}},
  };
  for (const Case& c : cases) {
    const VostDisplayMode desktop{c.desktopWidth, c.desktopHeight, 32, 60};
    VostUseRecordedDisplay(&desktop, 1);
    HWND window = CreateRecordingWindow(style, c.clientWidth + left + frame.right, c.clientHeight + top + frame.bottom);
    ASSERT_TRUE(SetWindowPos(window, nullptr, c.x, c.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW));
    Pump();  // the window system's news of the size it shows change nothing
    SDL_Rect shown{-1, -1, -1, -1};
    const uint32_t id = Display::Get().SdlIdOf(window);
    Display::Get().Run([&] {
      SDL_GetWindowPosition(SDL_GetWindowFromID(id), &shown.x, &shown.y);
      SDL_GetWindowSize(SDL_GetWindowFromID(id), &shown.w, &shown.h);
    });
    const std::string what = std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight) + " window " +
                             std::to_string(c.x) + "," + std::to_string(c.y);
    EXPECT_EQ((std::vector<int>{shown.x, shown.y, shown.w, shown.h}),
              (std::vector<int>{c.shown.x, c.shown.y, c.shown.w, c.shown.h}))
        << what;
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ((std::vector<LONG>{client.right, client.bottom}), (std::vector<LONG>{c.clientWidth, c.clientHeight})) << what;
    DestroyWindow(window);
    Pump();
  }
  VostUseRecordedDisplay(nullptr, 0);
}

TEST(WindowTest, ShiftJisTitleRoundTrips) {
  HWND window = CreateRecordingWindow();
  const char title[] = "\x83\x66\x83\x6f\x83\x62\x83\x4f";  // デバッグ
  ASSERT_TRUE(SetWindowTextA(window, title));
  char read[260];
  EXPECT_EQ(GetWindowTextA(window, read, sizeof(read)), 8);
  EXPECT_STREQ(read, title);
  EXPECT_EQ(GetWindowTextA(window, read, 3), 2);
  DestroyWindow(window);
}

TEST_F(RecordingWindowTest, DefaultProcedureClosesMinimisesAndRestores) {
  DefWindowProcA(m_Window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(m_Window));
  DefWindowProcA(m_Window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(m_Window));
  auto sizes = Messages(WM_SIZE);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  EXPECT_EQ(sizes[1].wParam, static_cast<WPARAM>(SIZE_RESTORED));
  SendMessageA(m_Window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(m_Window));
  EXPECT_EQ(Messages(WM_DESTROY).size(), 1u);
}

TEST_F(RecordingWindowTest, ShowingPaintsOnceWithErase) {
  HWND other = CreateRecordingWindow();
  Log().clear();
  ShowWindow(other, SW_SHOW);
  Pump();
  EXPECT_EQ(Messages(WM_PAINT).size(), 1u);
  EXPECT_EQ(Messages(WM_ERASEBKGND).size(), 1u);
  InvalidateRect(other, nullptr, FALSE);
  Pump();
  EXPECT_EQ(Messages(WM_PAINT).size(), 2u);
  EXPECT_EQ(Messages(WM_ERASEBKGND).size(), 1u);
  DestroyWindow(other);
}

TEST_F(RecordingWindowTest, ActivationFollowsShowAndHide) {
  EXPECT_EQ(GetActiveWindow(), m_Window);
  HWND other = CreateRecordingWindow();
  ShowWindow(other, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), other);
  auto activations = Messages(WM_ACTIVATE);
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[0].window, m_Window);
  EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
  EXPECT_EQ(activations[1].window, other);
  EXPECT_EQ(LOWORD(activations[1].wParam), WA_ACTIVE);
  Log().clear();
  ShowWindow(other, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(Messages(WM_ACTIVATEAPP).size(), 2u);  // both windows hear the application lose it
  DestroyWindow(other);
}

TEST(MessageTest, PostedMessagesComeInOrderAndQuitComesLast) {
  PostQuitMessage(3);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 1, 0);
  PostMessageA(nullptr, WM_USER + 1, 2, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// A window on its own thread: sends from here wait until that thread has handled them.
TEST(MessageTest, SendAcrossThreadsWaitsForTheOwner) {
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<DWORD> handledOn{0};
  std::thread owner([&] {
    static std::atomic<DWORD>* handled;
    handled = &handledOn;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpszClassName = "Answering";
    windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m != WM_USER) return DefWindowProcA(w, m, wp, lp);
      handled->store(GetCurrentThreadId());
      return static_cast<LRESULT>(wp * 2);
    };
    RegisterClassExA(&windowClass);
    window = CreateWindowExA(0, "Answering", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MSG msg;
    while (!stop) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      std::this_thread::yield();
    }
  });
  while (!window) std::this_thread::yield();
  EXPECT_EQ(SendMessageA(window, WM_USER, 21, 0), 42);
  EXPECT_NE(handledOn.load(), GetCurrentThreadId());
  EXPECT_NE(handledOn.load(), 0u);
  EXPECT_FALSE(DestroyWindow(window));  // only the owner destroys it
  stop = true;
  owner.join();
  // The owner ended: its window went with it, and sends answer 0 at once.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(SendMessageA(window, WM_USER, 21, 0), 0);
}

TEST(ListBoxTest, KeepsLinesAndSelection) {
  HWND list = CreateWindowExA(0, "LISTBOX", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 150, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second")), 1);
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 5, 0), LB_ERR);
  char text[16];
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 6);
  EXPECT_STREQ(text, "second");
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  DestroyWindow(list);
}

// A box's text is wrapped for the display: no line is wider than its columns (a Japanese
// character takes two), a line breaks after a blank, "、" or "。" in its second half where there
// is one, else at the limit (a long path), and the text's own lines stay.
TEST(MessageBoxTest, LongLinesAreWrappedForTheDisplay) {
  // The sources' Japanese as UTF-8, as the display takes it (plain literals are Shift-JIS here).
  auto utf8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
  struct Case {
    const char* what;
    std::string text;
    size_t columns;
    std::string wrapped;
  };
  const Case cases[] = {
      {"short", "short line\nnext", 20, "short line\nnext"},
      {"at a blank", "one two three four", 10, "one two \nthree four"},
      {"a path", "/home/you/a-very-long-folder", 10, "/home/you/\na-very-lon\ng-folder"},
      {"Japanese at a comma", utf8(u8"あいうえお、かきくけこさしすせそ"), 16, utf8(u8"あいうえお、\nかきくけこさしす\nせそ")},
      {"wide at the limit", utf8(u8"あいう"), 5, utf8(u8"あい\nう")},
      {"half-width forms", utf8(u8"ｱｲｳｴｵｶ"), 3, utf8(u8"ｱｲｳ\nｴｵｶ")},
      {"a comma too early", utf8(u8"あ、いうえおかきく"), 10, utf8(u8"あ、いうえ\nおかきく")},
      {"empty lines", "\n\n", 4, "\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(vost::user::WrapLines(c.text, c.columns), c.wrapped) << c.what;
}

TEST(MessageBoxTest, HeadlessAnswersArrangedThenDefault) {
  ASSERT_TRUE(VostIsHeadless());
  VostClearMessageBoxAnswers();
  struct Case {
    UINT type;
    int expected;
  };
  // Retry is never answered by itself: it would fail again without end.
  const Case defaults[] = {
      {MB_OK, IDOK}, {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_OKCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDCANCEL}, {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT}, {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
  };
  for (const Case& c : defaults) EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.expected) << c.type;
  VostPushMessageBoxAnswer(IDNO);
  int before = VostGetMessageBoxCount();
  EXPECT_EQ(MessageBoxA(nullptr, "\x8f\x49\x97\xb9", "title", MB_YESNO), IDNO);
  EXPECT_EQ(VostGetMessageBoxCount(), before + 1);
  char text[16], caption[16];
  VostGetLastMessageBox(text, sizeof(text), caption, sizeof(caption));
  EXPECT_STREQ(text, "\x8f\x49\x97\xb9");
  EXPECT_STREQ(caption, "title");
}

// What the window shows, read back from its picture, is the frame: at the window's size as it
// is, at another size scaled to fill the window, each pixel the frame's under its centre.
TEST(PresentTest, TheWindowShowsTheFrameScaledToItsSize) {
  HWND window = CreateRecordingWindow(WS_POPUP, 64, 48);
  ShowWindow(window, SW_SHOW);
  std::vector<uint32_t> shown;
  int width = 0, height = 0;
  EXPECT_FALSE(VostCaptureWindow(window, shown, width, height));  // nothing shown yet
  const SIZE frames[] = {{64, 48}, {32, 24}, {100, 30}};
  for (const SIZE& frame : frames) {
    EXPECT_EQ(PixelsNotShown(window, Pattern(frame.cx, frame.cy), frame.cx, frame.cy, width, height), 0)
        << frame.cx << "x" << frame.cy;
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
  }
  // A new client size is a new picture of that size.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 80, 50, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_EQ(PixelsNotShown(window, Pattern(64, 48), 64, 48, width, height), 0);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 50);
  DestroyWindow(window);
}

// A frame presented again from unchanged pixels is not copied while the window's picture holds
// it; a picture that never had it, or one made anew at another window size, gets it.
TEST(PresentTest, AFramePresentedAgainIsCopiedOnlyIntoAPictureWithoutIt) {
  HWND window = CreateRecordingWindow(WS_POPUP, 64, 48);
  ShowWindow(window, SW_SHOW);
  std::vector<uint32_t> frame = Pattern(64, 48);
  const std::vector<uint32_t> first = frame;
  int width = 0, height = 0;
  EXPECT_EQ(PixelsNotShown(window, frame, 64, 48, width, height, true), 0);  // never shown before
  // Pixels changed without a new present: the picture keeps the frame, untouched.
  std::fill(frame.begin(), frame.end(), 0x00336699u);
  EXPECT_TRUE(VostPresentAgainToWindow(window, frame.data(), 64, 48, 64 * 4, FALSE));
  std::vector<uint32_t> shown;
  ASSERT_TRUE(VostCaptureWindow(window, shown, width, height));
  ASSERT_EQ(shown.size(), first.size());
  for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i] & 0xFFFFFF, first[i] & 0xFFFFFF) << i;
  // Other pixels are another frame.
  const std::vector<uint32_t> other(64 * 48, 0x00CC0000u);
  EXPECT_EQ(PixelsNotShown(window, other, 64, 48, width, height, true), 0);
  // A new client size is a new picture, which gets the frame again.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 80, 50, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_EQ(PixelsNotShown(window, other, 64, 48, width, height, true), 0);
  EXPECT_EQ(width, 80);
  DestroyWindow(window);
  EXPECT_FALSE(VostPresentAgainToWindow(window, other.data(), 64, 48, 64 * 4, FALSE));
}

// A frame changed in some runs of rows gets only those copied into a picture that holds it (at the
// window's size: the rows they go into), and whole into one that does not.
TEST(PresentTest, AFrameChangedInSomeRowsGetsOnlyThoseCopied) {
  HWND window = CreateRecordingWindow(WS_POPUP, 64, 48);
  ShowWindow(window, SW_SHOW);
  const int runs[] = {4, 9, 30, 31};
  std::vector<uint32_t> frame;
  for (const auto& [width, height] : {std::pair{64, 48}, std::pair{80, 50}}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER));
    frame = Pattern(64, 48);
    int shownWidth = 0, shownHeight = 0;
    ASSERT_EQ(PixelsNotShown(window, frame, 64, 48, shownWidth, shownHeight), 0);
    // Every row changes; only the runs said to.
    const std::vector<uint32_t> before = frame;
    for (uint32_t& pixel : frame) pixel ^= 0x00FFFFFFu;
    ASSERT_TRUE(VostPresentChangedRowsToWindow(window, frame.data(), 64, 48, 64 * 4, runs, 2, FALSE));
    std::vector<uint32_t> shown;
    ASSERT_TRUE(VostCaptureWindow(window, shown, shownWidth, shownHeight));
    ASSERT_EQ(shownWidth, width);
    for (int y = 0; y < height; ++y) {
      const int fromY = (2 * y + 1) * 48 / (2 * height);  // the source row of the window's row
      const bool changed = (fromY >= 4 && fromY < 9) || fromY == 30;
      const std::vector<uint32_t>& expected = changed ? frame : before;
      ASSERT_EQ(shown[size_t(y) * width] & 0xFFFFFF, expected[size_t(fromY) * 64] & 0xFFFFFF) << y;
    }
  }
  // A picture that does not hold the frame (other pixels, elsewhere while the frame lives) gets all
  // of it.
  const std::vector<uint32_t> other(64 * 48, 0x00CC0000u);
  ASSERT_TRUE(VostPresentChangedRowsToWindow(window, other.data(), 64, 48, 64 * 4, runs, 2, FALSE));
  std::vector<uint32_t> shown;
  int shownWidth = 0, shownHeight = 0;
  ASSERT_TRUE(VostCaptureWindow(window, shown, shownWidth, shownHeight));
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xCC0000u; }));
  DestroyWindow(window);
}

// A window lends its picture for the rows of the frame after the one it holds at the frame's own
// size, while its display thread has nothing else to do; written rows are shown when handed back,
// and read back from the picture, or from what the display thread kept of it when it took the
// picture back (here to show it again, to read what the window shows, for a new size).
TEST(PresentTest, AWindowLendsItsPictureForTheRowsOfTheNextFrame) {
  HWND window = CreateRecordingWindow(WS_POPUP, 64, 48);
  ShowWindow(window, SW_SHOW);
  std::vector<uint32_t> frame = Pattern(64, 48);
  const std::vector<uint32_t> other(64 * 48, 0x00CC0000u);
  int pitch = 0;
  auto borrow = [&](const void* shown, int width = 64) {
    return static_cast<uint32_t*>(VostBorrowWindowPixels(window, width, width * 3 / 4, shown, &pitch));
  };
  // Whether it is lent (then handed back at once, nothing written).
  auto lends = [&](const void* shown, int width = 64) {
    if (!borrow(shown, width)) return false;
    VostWaitForPresentTaken(VostShowBorrowedWindowPixels(window, width, width * 3 / 4, nullptr, 0, FALSE));
    return true;
  };
  auto same = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](uint32_t x, uint32_t y) { return ((x ^ y) & 0xFFFFFF) == 0; });
  };
  auto shows = [&](const std::vector<uint32_t>& expected) {
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    return VostCaptureWindow(window, shown, width, height) && same(shown, expected);
  };
  // Rows [top, bottom) of the borrowed picture and of `frame` get `color`; handed back and shown.
  auto writeAndShow = [&](uint32_t* picture, int top, int bottom, uint32_t color) {
    for (int y = top; y < bottom; ++y) {
      std::fill_n(picture + size_t(y) * size_t(pitch / 4), 64, color);
      std::fill_n(frame.begin() + y * 64, 64, color);
    }
    const int runs[] = {top, bottom};
    VostWaitForPresentTaken(VostShowBorrowedWindowPixels(window, 64, 48, runs, 1, FALSE));
  };
  std::vector<uint32_t> readBack(64 * 48);
  auto readsBack = [&] { return VostReadBackWindowPixels(window, readBack.data(), 64, 48, 64 * 4) && same(readBack, frame); };

  EXPECT_FALSE(lends(frame.data()));  // it holds nothing yet
  ASSERT_TRUE(VostPresentToWindow(window, frame.data(), 64, 48, 64 * 4, FALSE));
  EXPECT_FALSE(lends(other.data()));  // not the frame it holds
  EXPECT_FALSE(lends(frame.data(), 32));  // another size
  std::atomic<bool> busy{false}, done{false};
  std::thread holder([&] { Display::Get().Run([&] { busy = true; while (!done) std::this_thread::yield(); }); });
  while (!busy) std::this_thread::yield();
  EXPECT_FALSE(lends(frame.data()));  // the display thread is busy
  done = true;
  holder.join();
  uint32_t* picture = borrow(frame.data());
  ASSERT_NE(picture, nullptr);
  EXPECT_GE(pitch, 64 * 4);
  EXPECT_FALSE(lends(frame.data()));  // lent already
  writeAndShow(picture, 4, 9, 0x00112233u);
  EXPECT_FALSE(lends(frame.data()));  // it holds the frame written into it now
  ASSERT_EQ(borrow(picture), picture);
  writeAndShow(picture, 30, 31, 0x00445566u);
  EXPECT_TRUE(readsBack());
  EXPECT_FALSE(VostReadBackWindowPixels(window, readBack.data(), 64, 48, 64 * 4));  // nothing new
  // Taken back to show the picture again (the window system lost it) and to read what the window
  // shows: the rows are kept for reading back.
  ASSERT_EQ(borrow(picture), picture);
  writeAndShow(picture, 0, 2, 0x00778899u);
  Display::Get().Run([window] { Display::Get().ShowKeptFrame(window); });
  EXPECT_FALSE(lends(picture));  // taken back, not offered until a frame goes in again
  EXPECT_TRUE(shows(frame));
  EXPECT_TRUE(readsBack());
  // A new size while rows are written: the picture SDL replaces is read back first.
  ASSERT_TRUE(VostPresentToWindow(window, frame.data(), 64, 48, 64 * 4, FALSE));
  ASSERT_EQ(borrow(frame.data()), picture);
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER));
  writeAndShow(picture, 40, 48, 0x00AABBCCu);
  EXPECT_FALSE(lends(picture));
  EXPECT_FALSE(lends(picture, 80));
  ASSERT_TRUE(VostPresentToWindow(window, other.data(), 64, 48, 64 * 4, FALSE));  // the window's new picture
  EXPECT_TRUE(readsBack());
  DestroyWindow(window);
}

// A picture lent while the display thread shows, shows again and reads the window from another
// thread reaches the window whole: the display thread takes it back only when handed back, and
// the borrower reads back what was kept (run under ThreadSanitizer too).
TEST(PresentTest, APictureIsTakenBackOnlyOnceHandedBack) {
  HWND window = CreateRecordingWindow(WS_POPUP, 64, 48);
  ShowWindow(window, SW_SHOW);
  std::vector<uint32_t> expected = Pattern(64, 48), readBack(64 * 48);
  ASSERT_TRUE(VostPresentToWindow(window, expected.data(), 64, 48, 64 * 4, FALSE));
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    const void* shown = expected.data();
    for (int frame = 0; frame < 300; ++frame) {
      int pitch = 0;
      auto* picture = static_cast<uint32_t*>(VostBorrowWindowPixels(window, 64, 48, shown, &pitch));
      const int row = frame % 48;
      std::fill_n(expected.begin() + row * 64, 64, 0x00010203u * uint32_t(frame));
      if (!picture) {
        // As the device: what was written read back first, then the whole frame from memory.
        VostReadBackWindowPixels(window, readBack.data(), 64, 48, 64 * 4);
        VostWaitForPresentTaken(VostQueuePresentToWindow(window, expected.data(), 64, 48, 64 * 4, nullptr, nullptr, 0, FALSE));
        shown = expected.data();
        continue;
      }
      std::copy_n(expected.begin() + row * 64, 64, picture + size_t(row) * size_t(pitch / 4));
      // Held a while, as a frame's copy: the display thread comes to take it back meanwhile.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const int runs[] = {row, row + 1};
      VostWaitForPresentTaken(VostShowBorrowedWindowPixels(window, 64, 48, runs, 1, FALSE));
      shown = picture;
    }
    writing = false;
  });
  std::vector<uint32_t> shown;
  int width = 0, height = 0;
  while (writing) {
    VostCaptureWindow(window, shown, width, height);
    Display::Get().Run([window] { Display::Get().ShowKeptFrame(window); });
    std::this_thread::sleep_for(std::chrono::microseconds(300));  // idle now and then: the writer borrows
  }
  writer.join();
  ASSERT_TRUE(VostCaptureWindow(window, shown, width, height));
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i] & 0xFFFFFF, expected[i] & 0xFFFFFF) << i;
  VostReadBackWindowPixels(window, nullptr, 0, 0, 0);
  DestroyWindow(window);
}

// The black fill of a window's paint is queued for the display thread, not waited for: the paint
// returns while the display thread is busy, and the fill still comes before what is asked of
// that thread after it.
TEST(PresentTest, ThePaintsBlackFillIsNotWaitedFor) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "BlackBackground";
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
  HWND window = CreateWindowExA(0, "BlackBackground", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  Pump();
  std::vector<uint32_t> frame(64 * 48, 0x00FF8000u);
  ASSERT_TRUE(VostPresentToWindow(window, frame.data(), 64, 48, 64 * 4, FALSE));
  std::atomic<bool> busy{false}, painted{false}, paintedWhileBusy{false};
  std::thread holder([&] {
    Display::Get().Run([&] {
      busy = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!painted && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      paintedWhileBusy = painted.load();
    });
  });
  while (!busy) std::this_thread::yield();
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  painted = true;
  holder.join();
  EXPECT_TRUE(paintedWhileBusy);
  std::vector<uint32_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(VostCaptureWindow(window, shown, width, height));
  EXPECT_EQ(shown.size(), size_t(64 * 48));
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; }));
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassA("BlackBackground", nullptr));
}

// A queued frame is shown in its turn and not waited for: while the display thread is held the
// queueing returns and the display is not done with the pixels; once it is, the window shows the
// frame. A frame said to differ in some rows from the pixels the window last got gets only those
// rows, also from other pixels; one said to differ from pixels the window does not show is shown
// whole; a window that is gone shows nothing.
TEST(PresentTest, AQueuedFrameIsShownInItsTurnWithoutWaiting) {
  HWND window = CreateRecordingWindow(WS_POPUP, 64, 48);
  ShowWindow(window, SW_SHOW);
  const std::vector<uint32_t> first = Pattern(64, 48);
  std::vector<uint32_t> second = first;
  for (int y : {4, 5, 6, 7, 8, 30})  // only rows 4 to 8 are said to change
    for (int x = 0; x < 64; ++x) second[size_t(y) * 64 + x] ^= 0x00FFFFFFu;
  const int runs[] = {4, 9};
  std::atomic<bool> open{false}, timedOut{false};
  Display::Get().Post([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!open && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    timedOut = !open;
  });
  const unsigned long long firstShown =
      VostQueuePresentToWindow(window, first.data(), 64, 48, 64 * 4, nullptr, nullptr, 0, FALSE);
  const unsigned long long secondShown =
      VostQueuePresentToWindow(window, second.data(), 64, 48, 64 * 4, first.data(), runs, 1, FALSE);
  EXPECT_NE(firstShown, 0u);
  EXPECT_GT(secondShown, firstShown);
  EXPECT_FALSE(VostPresentTaken(firstShown));
  open = true;
  VostWaitForPresentTaken(secondShown);
  EXPECT_FALSE(timedOut);
  EXPECT_TRUE(VostPresentTaken(firstShown));
  std::vector<uint32_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(VostCaptureWindow(window, shown, width, height));
  ASSERT_EQ(shown.size(), first.size());
  for (int y = 0; y < 48; ++y) {
    const std::vector<uint32_t>& expected = y >= 4 && y < 9 ? second : first;
    ASSERT_EQ(shown[size_t(y) * 64 + 7] & 0xFFFFFF, expected[size_t(y) * 64 + 7] & 0xFFFFFF) << y;
  }
  const std::vector<uint32_t> third(64 * 48, 0x00CC0000u);
  VostWaitForPresentTaken(VostQueuePresentToWindow(window, third.data(), 64, 48, 64 * 4, first.data(), runs, 1, FALSE));
  ASSERT_TRUE(VostCaptureWindow(window, shown, width, height));
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xCC0000u; }));
  DestroyWindow(window);
  EXPECT_EQ(VostQueuePresentToWindow(window, third.data(), 64, 48, 64 * 4, nullptr, nullptr, 0, FALSE), 0u);
  EXPECT_TRUE(VostPresentTaken(0));
}

TEST(PresentTest, ShowsFramesOnlyInLiveWindows) {
  HWND window = CreateRecordingWindow();
  ShowWindow(window, SW_SHOW);
  std::vector<uint32_t> pixels(64 * 48, 0x00FF8000);
  EXPECT_TRUE(VostPresentToWindow(window, pixels.data(), 64, 48, 64 * 4, FALSE));
  EXPECT_TRUE(VostPresentToWindow(window, pixels.data(), 32, 24, 64 * 4, TRUE));
  EXPECT_FALSE(VostPresentToWindow(window, pixels.data(), 64, 48, 16, FALSE));
  DestroyWindow(window);
  EXPECT_FALSE(VostPresentToWindow(window, pixels.data(), 64, 48, 64 * 4, FALSE));
  std::vector<uint32_t> shown;
  int width = 0, height = 0;
  EXPECT_FALSE(VostCaptureWindow(window, shown, width, height));
}

// A window made larger or smaller (a window manager that starts late frames it) while the
// program waits (for a box to be answered), with no frame to come: at the window system's news of
// its new picture the window shows its last frame at the new size, and again at the next size;
// not black, nor what the window system put in the new picture (white under X).
TEST(PresentTest, AWindowOfANewSizeShowsItsLastFrameAtThatSize) {
  HWND window = CreateRecordingWindow(WS_POPUP, 64, 48);
  ShowWindow(window, SW_SHOW);
  const std::vector<uint32_t> frame = Pattern(64, 48);
  ASSERT_TRUE(VostPresentToWindow(window, frame.data(), 64, 48, 64 * 4, FALSE));
  for (const auto& [width, height] : {std::pair{80, 60}, std::pair{61, 46}, std::pair{50, 37}}) {
    SCOPED_TRACE(width);
    Display::Get().Run([&, w = width, h = height] {
      SDL_SetWindowSize(SDL_GetWindowFromID(Display::Get().SdlIdOf(window)), w, h);
      Display::Get().ShowKeptFrame(window);
    });
    std::vector<uint32_t> shown;
    int shownWidth = 0, shownHeight = 0;
    ASSERT_TRUE(VostCaptureWindow(window, shown, shownWidth, shownHeight));
    ASSERT_EQ(shownWidth, width);
    ASSERT_EQ(shownHeight, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        wrong += !NearPixel(shown[size_t(y) * size_t(width) + size_t(x)],
                            ScaledPixel(frame.data(), 64, 48, 64, x, y, width, height), 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
  }
  DestroyWindow(window);
}

// Helper: the window system's connection breaks while a window shows. The request it broke in
// and every later one return, the session's end reaches the console handlers, and the process
// ends by its exit (whose clean-up used to wait for the display thread, which waited for Xlib).
std::atomic<DWORD> g_SessionEvent{0};
BOOL TakeSessionEnd(DWORD event) {
  g_SessionEvent = event;
  return TRUE;
}

TEST_IN_OWN_PROCESS(UserHelper, LosesTheWindowSystem) {
  ASSERT_TRUE(std::getenv("VOST_USER_HELPER")) << "started only by its parent test";
  ASSERT_TRUE(SetConsoleCtrlHandler(TakeSessionEnd, TRUE));
  HWND window = CreateRecordingWindow();
  ShowWindow(window, SW_SHOW);
  const std::vector<uint32_t> frame = Pattern(64, 48);
  ASSERT_TRUE(VostPresentToWindow(window, frame.data(), 64, 48, 64 * 4, FALSE));
  VostLoseWindowSystem();
  EXPECT_FALSE(VostPresentToWindow(window, frame.data(), 64, 48, 64 * 4, FALSE));
  ShowWindow(window, SW_HIDE);
  DestroyWindow(window);
  for (int i = 0; i < 1000 && g_SessionEvent.load() == 0; ++i) Sleep(10);
  std::exit(g_SessionEvent.load() == CTRL_CLOSE_EVENT ? 0 : 3);
}

TEST(WindowTest, ALostWindowSystemEndsTheProcessAsTheSessionsEnd) {
  HANDLE helper = vost::test::StartChildTest(
      {.test = "UserHelper.LosesTheWindowSystem", .environment = {{"VOST_USER_HELPER", "1"}}});
  ASSERT_NE(helper, nullptr);
  // A helper that hangs is ended, or it would hold the test's output open.
  const DWORD waited = WaitForSingleObject(helper, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(helper, 1);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the helper hung";
  EXPECT_EQ(vost::test::ExitCodeOf(helper), 0u);
}

// Helper: a framed window shown on the X server of its parent test, with no window manager; it
// ends 0 once told that the room windows have changed, 3 if never.
TEST_IN_OWN_PROCESS(UserHelper, WaitsForTheRoomToChange) {
  ASSERT_TRUE(std::getenv("VOST_USER_HELPER")) << "started only by its parent test";
  HWND window = CreateRecordingWindow();  // captioned, titled "test"
  ShowWindow(window, SW_SHOW);
  for (int waited = 0; waited < kServerWaitMilliseconds; waited += 10) {
    Pump();
    for (const Received& r : Messages(WM_SETTINGCHANGE))
      if (r.window == window && r.wParam == SPI_SETWORKAREA) std::_Exit(0);
    Sleep(10);
  }
  std::_Exit(3);
}

// A window manager that starts after the program frames its window: the window is fitted around
// the frame, and the program told that the room a window has changed (as the desktop's work area
// changing tells it), so that it can offer only the sizes that fit now. The frame comes as a
// window manager tells it, in the window's _NET_FRAME_EXTENTS.
TEST(WindowTest, AFrameThatComesLateTellsTheProgramTheRoomChanged) {
  PrivateXServer server("640x480x24");
  if (!server.Spawned()) GTEST_SKIP() << "Xvfb is not installed";
  const XCalls x;
  ASSERT_TRUE(x.Found());
  auto environment = ShowingOn(server);
  environment.emplace_back("VOST_USER_HELPER", "1");
  HANDLE helper =
      vost::test::StartChildTest({.test = "UserHelper.WaitsForTheRoomToChange", .environment = environment});
  ASSERT_NE(helper, nullptr);
  XCalls::Connection connection = x.open(server.Name().c_str());
  ASSERT_NE(connection, nullptr) << "no X server at " << server.Name();
  XCalls::Id shown = 0;
  for (int waited = 0; shown == 0 && waited < kServerWaitMilliseconds; waited += 50) {
    shown = VisitTopLevelWindows(x, connection, "test", [](XCalls::Id, XCalls::Id) {});
    if (shown == 0) usleep(50000);
  }
  ASSERT_NE(shown, 0u) << "the window never showed";
  constexpr XCalls::Id kCardinal = 6;  // XA_CARDINAL
  const unsigned long extents[] = {4, 4, 24, 4};  // left, right, top, bottom
  x.changeProperty(connection, shown, x.internAtom(connection, "_NET_FRAME_EXTENTS", 0), kCardinal, 32, 0,
                   reinterpret_cast<const unsigned char*>(extents), 4);
  x.sync(connection, 0);
  EXPECT_EQ(vost::test::ExitCodeOf(helper), 0u) << "never told that the room changed";
  x.close(connection);
}

}  // namespace
}  // namespace vost::user::test
