// Dialogs from templates: controls, the trace of what they show, keyboard handling, modal loops,
// pictures and how a dialog is drawn.
#include "testsupport/OwnProcessTest.h"
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/tests/HelperProcess.h"
#include "platform/win32/tests/TempFolder.h"
#include "platform/win32/user/DialogTemplate.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <tuple>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Creates dialogs from templates held in the program itself and checks the messages, trace entries
// and pixels they produce, then loads BMP files written on the spot. RegisterTemplates ties two
// templates and a picture to a made-up module handle, and has to run before a dialog is opened.
// RecordingDialog notes what a dialog is told in g_Calls, which the fixture empties before each
// test. Modeless dialogs are driven by direct calls, modal ones by a posted message, their default
// button or a signal. The signal case runs in a child process, because SIGTERM goes to the whole
// program.
HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(0x7000); }
constexpr int kSmallDialog = 105;
constexpr int kFinishDialog = 103;
constexpr int kPictureId = 104;
constexpr COLORREF kPictureColour = RGB(200, 30, 40);

// A picture of one colour, 24 bits per pixel.
HBITMAP SolidBitmap(int width, int height, COLORREF colour) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Rows of a DIB start on 4-byte boundaries: 3 pixels take 9 bytes and are padded to 12, while 16
  // pixels take 48 and need no padding.
  const int pitch = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = static_cast<BYTE*>(bits) + y * pitch + x * 3;
      // A 24-bit DIB stores blue first and red last, the reverse of the order of RGB()'s
      // arguments.
      p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
    }
  return bitmap;
}

// Registers once per process, however many tests ask. The fixture calls it from SetUp; the helper
// test has no fixture and calls it itself.
void RegisterTemplates() {
  static bool done = false;
  if (done) return;
  done = true;
  const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  // The order of the controls is also the tab order: IDCANCEL is the first tab stop and 1005 the
  // second, which the focus checks rely on. There is no IDOK button and no default button, so
  // Enter has to produce IDOK without one.
  VostRegisterDialogTemplate(Module(), kSmallDialog,
                             VostDialogTemplate{"インストール", 281, 70, frame | WS_VISIBLE, 10, "ＭＳ Ｐゴシック", FW_NORMAL,
                                                SHIFTJIS_CHARSET,
                                                {{IDCANCEL, "BUTTON", "中止", 115, 49, 50, 14, WS_TABSTOP},
                                                 {1001, PROGRESS_CLASSA, "", 7, 29, 267, 14, WS_BORDER},
                                                 {1003, "STATIC", "", 7, 14, 267, 8, SS_LEFT},
                                                 {1004, "STATIC", "0 %", 240, 46, 34, 8, SS_RIGHT},
                                                 {1002, "STATIC", "", 7, 3, 20, 10, SS_BITMAP, kPictureId},
                                                 {1005, "BUTTON", "次へ", 7, 49, 50, 14, WS_TABSTOP}}});
  // The one button is the default one, so a modal loop that presses it sends IDOK.
  VostRegisterDialogTemplate(Module(), kFinishDialog,
                             VostDialogTemplate{"インストール正常終了", 319, 225, frame | WS_VISIBLE, 10, "ＭＳ Ｐゴシック",
                                                FW_NORMAL, SHIFTJIS_CHARSET,
                                                {{IDOK, "BUTTON", "OK", 262, 204, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}}});
  VostRegisterBitmapResource(Module(), kPictureId, SolidBitmap(16, 8, kPictureColour));
}

struct Call {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Messages in the order they arrived. A test that opens several dialogs in a row clears it in
// between.
std::vector<Call> g_Calls;
// The result with which WM_USER ends the dialog; 0 means that WM_USER leaves it open.
INT_PTR g_EndOnUser = 0;

// Records the two messages and claims them as handled. IDOK ends the dialog, while IDCANCEL is
// merely noted, so a test can press Cancel and go on using the window. Returning TRUE for
// WM_INITDIALOG leaves the choice of the first focus to the dialog code.
INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG || message == WM_COMMAND) g_Calls.push_back(Call{message, wParam, lParam});
  if (message == WM_USER && g_EndOnUser) EndDialog(dialog, g_EndOnUser);
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
  return message == WM_INITDIALOG || message == WM_COMMAND;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTemplates();
    g_Calls.clear();
    g_EndOnUser = 0;
  }
  // Opens a modeless dialog, which the caller must destroy. WM_INITDIALOG is sent before the
  // creating call returns, with `param` as its lParam, so g_Calls already holds it here.
  HWND Open(int id, LPARAM param = 0) {
    HWND dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(id), nullptr, RecordingDialog, param);
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  std::vector<WPARAM> Commands() const {
    std::vector<WPARAM> ids;
    // The low word of wParam is the control's id; the high word is a notification code and is
    // dropped.
    for (const Call& call : g_Calls)
      if (call.message == WM_COMMAND) ids.push_back(LOWORD(call.wParam));
    return ids;
  }
  // Hands a key press straight to the dialog code, without the message queue. `window` may be the
  // dialog or one of its controls: the dialog is the parent if there is one, else the window
  // itself. The key must be consumed, or the test fails.
  static void Key(HWND window, WPARAM key) {
    MSG msg{window, WM_KEYDOWN, key, 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageA(GetParent(window) ? GetParent(window) : window, &msg));
  }
};

TEST_F(DialogTest, ControlsAreCreatedFromTheTemplateInDialogUnits) {
  HWND dialog = Open(kSmallDialog, 77);
  // No WM_COMMAND may come from creating the controls.
  ASSERT_EQ(g_Calls.size(), 1u);
  EXPECT_EQ(g_Calls[0].message, static_cast<UINT>(WM_INITDIALOG));
  EXPECT_EQ(g_Calls[0].lParam, 77);
  EXPECT_EQ(reinterpret_cast<HWND>(g_Calls[0].wParam), GetDlgItem(dialog, IDCANCEL));  // the first tab stop
  EXPECT_TRUE(IsWindowVisible(dialog));
  for (int id : {IDCANCEL, 1001, 1002, 1003, 1004}) EXPECT_NE(GetDlgItem(dialog, id), nullptr) << id;
  EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
  char text[32];
  GetWindowTextA(GetDlgItem(dialog, 1004), text, sizeof text);
  EXPECT_STREQ(text, "0 %");

  // Base units of a 10-point Japanese face: a 281 x 70 unit dialog is about 490 x 115 pixels,
  // and the progress bar spans the same part of the width as in the template.
  RECT client, bar;
  GetClientRect(dialog, &client);
  GetWindowRect(GetDlgItem(dialog, 1001), &bar);
  // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height:
  // 281 * 7 / 4 = 491 and 70 * 13 / 8 = 113. The tolerances, 71 and 9 pixels, let each base unit
  // be off by one pixel, as fonts differ between machines.
  EXPECT_NEAR(client.right, 281 * 7 / 4, 281 / 4 + 1);
  EXPECT_NEAR(client.bottom, 70 * 13 / 8, 70 / 8 + 1);
  EXPECT_NEAR(static_cast<double>(bar.right - bar.left) / client.right, 267.0 / 281, 0.01);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, TraceRecordsWhatTheDialogShows) {
  HWND dialog = Open(kSmallDialog);
  // Drops the entries made while the dialog was created, so the trace starts with the title change
  // below.
  VostClearDialogTrace();
  HWND bar = GetDlgItem(dialog, 1001);
  SetWindowTextA(dialog, "Velmora インストール");
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
  SetWindowTextA(GetDlgItem(dialog, 1003), "インストール中");
  EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  // PBM_SETPOS answers the position before the call: 0 here, then 500 for the next one.
  EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 500, 0), 0);
  EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 1200, 0), 500);  // clamped to the range
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 1000);
  SetWindowTextA(GetDlgItem(dialog, 1004), " 50 %");
  DestroyWindow(dialog);

  using C = VostDialogChange;
  // Control 0 stands for the dialog itself. A range is recorded by its upper end, a disabled
  // control by the value 0, and a position as it is after clamping, so 1200 appears as 1000.
  // Reading the position leaves no entry.
  const std::vector<std::tuple<int, C, std::string, long long>> expected = {
      {0, C::kTitle, "Velmora インストール", 0},
      {1001, C::kRange, "", 1000},
      {1003, C::kText, "インストール中", 0},
      {IDCANCEL, C::kEnabled, "", 0},
      {1001, C::kPosition, "", 500},
      {1001, C::kPosition, "", 1000},
      {1004, C::kText, " 50 %", 0},
      {0, C::kDestroyed, "", 0},
  };
  std::vector<VostDialogTraceEntry> trace = VostGetDialogTrace();
  // Stops here on a different length, since the loop below indexes `expected` by the trace's size.
  ASSERT_EQ(trace.size(), expected.size());
  for (size_t i = 0; i < trace.size(); ++i) {
    EXPECT_EQ(trace[i].dialogId, kSmallDialog);
    EXPECT_EQ(std::make_tuple(trace[i].control, trace[i].change, trace[i].text, trace[i].value), expected[i]) << i;
  }
}

TEST_F(DialogTest, PictureControlAnswersThePreviousBitmap) {
  HWND dialog = Open(kSmallDialog);
  HWND picture = GetDlgItem(dialog, 1002);
  HANDLE resource = reinterpret_cast<HANDLE>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(resource, nullptr);
  HBITMAP first = SolidBitmap(4, 4, RGB(0, 0, 255)), second = SolidBitmap(4, 4, RGB(0, 255, 0));
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)),
            reinterpret_cast<LRESULT>(resource));
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  // A null bitmap empties the control and still hands back the one it showed.
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  // The image type does not suit a bitmap control, so the call answers 0, and the next line shows
  // that it left the control empty.
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, 1 /* an icon */, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  DestroyWindow(dialog);
  // The control gave both bitmaps back before it was destroyed, so they belong to the test again.
  // The template's picture is left alone: it is registered once for the process, and the rendering
  // test looks for it too.
  DeleteObject(first);
  DeleteObject(second);
}

TEST_F(DialogTest, EnterEscAndTabAreDialogKeys) {
  HWND dialog = Open(kSmallDialog);
  HWND cancel = GetDlgItem(dialog, IDCANCEL), next = GetDlgItem(dialog, 1005);
  // IDOK makes RecordingDialog call EndDialog on a modeless dialog; the window still exists
  // afterwards and takes the keys that follow.
  Key(dialog, VK_RETURN);
  Key(cancel, VK_ESCAPE);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{IDOK, IDCANCEL}));
  EnableWindow(cancel, FALSE);
  Key(dialog, VK_ESCAPE);  // a disabled cancel button cannot be pressed by its key either
  EXPECT_EQ(Commands().size(), 2u);

  // Cancel must be enabled again before it can take the focus. With two tab stops, the second Tab
  // wraps round to the first.
  EnableWindow(cancel, TRUE);
  SetFocus(cancel);
  Key(cancel, VK_TAB);
  EXPECT_EQ(GetFocus(), next);
  Key(next, VK_TAB);
  EXPECT_EQ(GetFocus(), cancel);

  HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // A message for a window outside the dialog is refused, which leaves it to the caller's own loop
  // to dispatch.
  MSG foreign{other, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageA(dialog, &foreign));
  DestroyWindow(other);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, ModalDialogReturnsTheValueGivenToEndDialog) {
  struct Case {
    INT_PTR endOnUser;
    INT_PTR expected;
  };
  // With a value: a message posted during WM_INITDIALOG ends it. Without: nobody can press a
  // button headless, so the loop presses the default one (IDOK) once the queue is empty.
  for (const Case& c : {Case{1234, 1234}, Case{0, IDOK}}) {
    g_Calls.clear();
    g_EndOnUser = c.endOnUser;
    struct Poster {
      static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        // The posted message stays in the queue until the modal loop runs, so the dialog is ended
        // from inside its loop and not while it is being created.
        if (message == WM_INITDIALOG) PostMessageA(dialog, WM_USER, 0, 0);
        return RecordingDialog(dialog, message, wParam, lParam);
      }
    };
    EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(kFinishDialog), nullptr, Poster::Proc, 0), c.expected);
  }
  // No template has this id, so the call fails with -1, which differs from the results above.
  EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(4242), nullptr, RecordingDialog, 0), -1);
}

// Atomic because the handler counts on another thread while the test reads it.
std::atomic<int> g_EndsHeard{0};
BOOL HearTheEnd(DWORD) {
  ++g_EndsHeard;
  return TRUE;  // the program lives on to look at what the dialog answered
}

// Helper: a modal dialog whose default button does not end it waits when the session ends (a
// SIGTERM sent to the program).
TEST_IN_OWN_PROCESS(DialogHelper, SessionEndsWhileAModalDialogWaits) {
  RegisterTemplates();
  // Must be added before the dialog opens, so that the dialog's own handler comes later and is
  // asked first.
  ASSERT_TRUE(SetConsoleCtrlHandler(HearTheEnd, TRUE));
  struct Stubborn {
    static INT_PTR CALLBACK Proc(HWND, UINT message, WPARAM, LPARAM) {
      if (message == WM_INITDIALOG)
        std::thread([] {
          // Gives the modal loop a tenth of a second to start waiting, so that the signal meets a
          // dialog at rest.
          usleep(100000);
          kill(getpid(), SIGTERM);
        }).detach();
      // Claims WM_COMMAND without calling EndDialog. Pressing OK therefore leaves the dialog open,
      // and the loop has to fall back to IDCANCEL.
      return message == WM_INITDIALOG || message == WM_COMMAND;
    }
  };
  EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(kFinishDialog), nullptr, Stubborn::Proc, 0), IDCANCEL);
  // The dialog's own handler, added last, is asked first and wakes the dialog; this one is asked
  // after it on the signal watcher's thread, and may not have been yet when the dialog returns.
  EXPECT_TRUE(vost::test::WaitFor([] { return g_EndsHeard.load() > 0; })) << "the program's own handler missed the end";
  EXPECT_EQ(g_EndsHeard.load(), 1);
  // Asked after the session's end, a dialog ends at once the same way.
  EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(kFinishDialog), nullptr, RecordingDialog, 0), IDOK);
}

// The session's end closes a modal dialog that waits as nobody answering it would (its default
// button, or Cancel when that does not end it), so that the program goes on to end.
TEST(DialogEnd, TheSessionsEndEndsAModalDialogThatWaits) {
  // Failed expectations in the child reach this test through its exit code.
  HANDLE helper = vost::test::StartChildTest({.test = "DialogHelper.SessionEndsWhileAModalDialogWaits"});
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(vost::test::ExitCodeOf(helper, 20000), 0u);
}

// The painted dialog: the progress bar filled to its position, the picture at its place.
TEST_F(DialogTest, RenderingShowsBarPictureAndText) {
  HWND dialog = Open(kSmallDialog);
  HWND bar = GetDlgItem(dialog, 1001);
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
  SendMessageA(bar, PBM_SETPOS, 500, 0);
  SetWindowTextA(GetDlgItem(dialog, 1003), "コピー中：data.pak");
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(VostRenderDialog(dialog, pixels, width, height));
  RECT client, barRect, pictureRect, statusRect;
  GetClientRect(dialog, &client);
  ASSERT_EQ(width, client.right);
  ASSERT_EQ(height, client.bottom);
  // Turns a control's screen rectangle into client coordinates, the ones the rendered pixels use.
  auto local = [dialog](HWND control, RECT& r) {
    GetWindowRect(control, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    for (POINT& corner : corners) ScreenToClient(dialog, &corner);
    r = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  };
  local(bar, barRect);
  local(GetDlgItem(dialog, 1002), pictureRect);
  local(GetDlgItem(dialog, 1003), statusRect);
  // Rows follow one another without padding; the top byte is masked off, as it carries no colour.
  auto at = [&](LONG x, LONG y) { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; };
  // Position 500 of 1000 fills half the bar. The points at a quarter and three quarters give the
  // two colours, and those 3 pixels either side of the middle pin the edge down.
  const LONG middle = (barRect.top + barRect.bottom) / 2, span = barRect.right - barRect.left;
  const uint32_t filled = at(barRect.left + span / 4, middle), empty = at(barRect.left + span * 3 / 4, middle);
  EXPECT_NE(filled, empty);
  EXPECT_EQ(at(barRect.left + span / 2 - 3, middle), filled);
  EXPECT_EQ(at(barRect.left + span / 2 + 3, middle), empty);
  // kPictureColour with red in the high byte: 200, 30, 40 are C8, 1E, 28.
  EXPECT_EQ(at(pictureRect.left + 2, pictureRect.top + 2), 0xC81E28u);
  EXPECT_NE(at(pictureRect.left + 17, pictureRect.top + 2), 0xC81E28u);  // natural size: 16 pixels wide
  // Counts pixels with a low blue value instead of comparing shapes, since glyphs depend on the
  // fonts installed.
  int dark = 0;
  for (LONG y = statusRect.top; y < statusRect.bottom; ++y)
    for (LONG x = statusRect.left; x < statusRect.right; ++x) dark += (at(x, y) & 0xFF) < 0x60;
  EXPECT_GT(dark, 20);  // the status text was drawn
  DestroyWindow(dialog);
}

class LoadImageTest : public vost::test::TempFolder {
 protected:
  // A BMP file of `bits` per pixel, 3 x 2 pixels, each pixel's bytes (or index) from `value`.
  void WriteBmp(const std::string& name, int bits, bool truncate = false, LONG storedHeight = 2) const {
    // Rows are rounded up to 4 bytes: 3 pixels take 4 bytes at 8 bits, and 12 at both 24 and 32
    // bits.
    const int width = 3, height = 2, pitch = ((width * bits + 31) / 32) * 4;
    const int palette = bits == 8 ? 256 * 4 : 0;
    std::vector<uint8_t> file(14 + 40 + palette + pitch * height);
    BITMAPFILEHEADER head{0x4D42, static_cast<DWORD>(file.size()), 0, 0, static_cast<DWORD>(14 + 40 + palette)};
    // `storedHeight` goes into the header alone; the file still holds two rows, so a test can make
    // the header claim something else.
    BITMAPINFOHEADER info{40, width, storedHeight, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(file.data(), &head, sizeof head);
    std::memcpy(file.data() + 14, &info, sizeof info);
    for (int i = 0; i < palette / 4; ++i) file[54 + i * 4 + 2] = static_cast<uint8_t>(i);  // red = index
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Pixel i gets 10 * i + 1, so 1 to 51, as its palette index or its red byte. As palette
        // entry n has red n, every depth loads with the same reds.
        uint8_t* p = file.data() + 54 + palette + y * pitch + x * bits / 8;
        if (bits == 8) p[0] = static_cast<uint8_t>(10 * (y * width + x) + 1);
        else p[2] = static_cast<uint8_t>(10 * (y * width + x) + 1);
      }
    // Cuts into the last row while the header keeps the full size: at 24 bits, 74 bytes remain of
    // 78.
    if (truncate) file.resize(file.size() - 4);
    std::ofstream(m_Linux + "/" + name, std::ios::binary).write(reinterpret_cast<char*>(file.data()), file.size());
  }
};

TEST_F(LoadImageTest, BitmapFilesBecomeDibSections) {
  for (int bits : {8, 24, 32}) {
    const std::string name = "pic" + std::to_string(bits) + ".bmp";
    WriteBmp(name, bits);
    HANDLE image = LoadImageA(nullptr, Win(name).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(image, nullptr) << bits;
    BITMAP info{};
    ASSERT_EQ(GetObjectA(image, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    // Whatever the file's depth, the loaded picture has 24 bits per pixel.
    EXPECT_EQ(info.bmBitsPixel, 24);
    const BYTE* rows = static_cast<const BYTE*>(info.bmBits);
    for (int i = 0; i < 6; ++i)  // red of pixel i, rows in file order
      EXPECT_EQ(rows[(i / 3) * info.bmWidthBytes + (i % 3) * 3 + 2], 10 * i + 1) << bits << " pixel " << i;
    DeleteObject(image);
  }
}

TEST_F(LoadImageTest, MissingOrMalformedFilesGiveNull) {
  WriteBmp("short.bmp", 24, true);
  Touch("text.bmp", "not a picture at all, but long enough to hold both headers of a bitmap file....");
  WriteBmp("lowest.bmp", 24, false, INT32_MIN);  // a top-down height with no size
  for (const char* name : {"missing.bmp", "short.bmp", "text.bmp", "lowest.bmp"})
    EXPECT_EQ(LoadImageA(nullptr, Win(name).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << name;
  // This file is sound, so the absence of LR_LOADFROMFILE alone makes the load fail.
  WriteBmp("good.bmp", 24);
  EXPECT_EQ(LoadImageA(nullptr, Win("good.bmp").c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr);  // not from a file
}

}  // namespace
