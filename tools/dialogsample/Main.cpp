// A progress dialog of the installer's small size with Japanese texts, a picture and the bar at
// half way, shown in a real window; the window's content is written as a BMP file.
//   dialogsample SHOT.bmp [SECONDS]
#include "platform/win32/Windows.h"
#include "platform/win32/user/DialogTemplate.h"
#include "platform/win32/user/UserControl.h"
#include "tools/common/ToolArguments.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kDialogId = 1;
constexpr int kPictureId = 2;

// A 24-bit picture: a diagonal colour ramp.
HBITMAP RampPicture(int width, int height) {
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down, so y = 0 below is the upper edge.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Rows are padded to a multiple of 4 bytes: a width of 40 gives 120, and 41 gives 124 rather
  // than 123.
  const int pitch = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = static_cast<BYTE*>(bits) + y * pitch + x * 3;
      // The bytes are blue, green, red. Blue grows downwards and red to the right; over 40 pixels
      // the last step is 255 * 39 / 40 = 248.
      p[0] = static_cast<BYTE>(255 * y / height), p[1] = 128, p[2] = static_cast<BYTE>(255 * x / width);
    }
  return bitmap;
}

// The pixels as a 24-bit BMP file; false with a line on stderr naming it when it is not written.
bool WriteBmp(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  // 54 is the 14 bytes of the file header and the 40 of the info header, after which the pixels
  // start.
  const DWORD pitch = (static_cast<DWORD>(width) * 3 + 3) & ~3u, size = 54 + pitch * height;
  const BITMAPFILEHEADER head{0x4D42, size, 0, 0, 54};
  const BITMAPINFOHEADER info{40, width, height, 1, 24, BI_RGB, pitch * height, 0, 0, 0, 0};
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  std::string row(pitch, '\0');
  // The positive height in the header means that the file's first row is the lowest one, while the
  // captured pixels start at the top.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      // Only the first width * 3 bytes are rewritten for each row, so the padding at its end stays
      // zero.
      row[x * 3] = char(p & 0xFF), row[x * 3 + 1] = char((p >> 8) & 0xFF), row[x * 3 + 2] = char((p >> 16) & 0xFF);
    }
    bytes += row;
  }
  std::string why;
  if (ToolApp::WriteOutputBytes(path, bytes, why)) return true;
  ToolApp::Tell(why);
  return false;
}

// True for WM_INITDIALOG lets the system set the first focus; false for the rest leaves them to
// the default handling, so the cancel button ends nothing and the dialog stays until ToolMain
// destroys it.
INT_PTR CALLBACK SampleProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Keeps the modeless dialog painting and answering for the given time. Each turn empties the
// queue, then sleeps 10 ms so that the wait does not keep a processor busy. A message that
// IsDialogMessageA has handled must not be dispatched again.
void Pump(HWND dialog, DWORD milliseconds) {
  const DWORD end = GetTickCount() + milliseconds;
  while (GetTickCount() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    Sleep(10);
  }
}

}  // namespace

constexpr char kUsage[] =
    "usage: dialogsample SHOT.bmp [SECONDS]\nShows the installer's progress dialog for SECONDS (1) on a real display and writes the\n"
    "window's content to SHOT.bmp.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 2, {});
  const std::string seconds = arguments.Plain(1);
  if (!seconds.empty() && !ToolApp::IsCount(seconds)) arguments.Refuse("SECONDS takes a whole number from 1 up, not \"" + seconds + "\"");
  const std::string shotFile = ToolApp::OutFile(arguments.Plain(0));
  HINSTANCE module = GetModuleHandleA(nullptr);
  // Registered before the dialog is created, since the template's last control names the picture
  // by this id.
  VostRegisterBitmapResource(module, kPictureId, RampPicture(40, 40));
  const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_VISIBLE;
  VostRegisterDialogTemplate(module, kDialogId,
                             VostDialogTemplate{"インストール", 281, 70, frame, 10, "ＭＳ Ｐゴシック", FW_NORMAL,
                                                SHIFTJIS_CHARSET,
                                                {{IDCANCEL, "BUTTON", "中止", 115, 49, 50, 14, WS_TABSTOP},
                                                 {1001, PROGRESS_CLASSA, "", 35, 29, 239, 14, WS_BORDER},
                                                 {1003, "STATIC", "", 35, 14, 239, 8, SS_LEFT},
                                                 {1004, "STATIC", "0 %", 240, 46, 34, 8, SS_RIGHT},
                                                 {1002, "STATIC", "", 7, 7, 23, 23, SS_BITMAP, kPictureId}}});
  HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(kDialogId), nullptr, SampleProc, 0);
  if (!dialog) return 1;
  SetWindowTextA(dialog, "Velmora インストール");
  SetWindowTextA(GetDlgItem(dialog, 1003), "コピー中：シナリオ第一章.pak");
  SetWindowTextA(GetDlgItem(dialog, 1004), " 50 %");
  // The range is 0 to 1000, so position 500 is the half that the " 50 %" label states.
  SendDlgItemMessageA(dialog, 1001, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
  SendDlgItemMessageA(dialog, 1001, PBM_SETPOS, 500, 0);
  Pump(dialog, seconds.empty() ? 1000 : static_cast<DWORD>(std::atoi(seconds.c_str()) * 1000));
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  // The capture needs the live window, so it comes before DestroyWindow.
  const bool captured = VostCaptureWindow(dialog, pixels, width, height);
  if (!captured) ToolApp::Tell(shotFile + ": cannot be written (" + (VostIsHeadless() ? "no display to capture" : "the capture failed") + ")");
  // A failed capture skips the write, so no empty pixel list is read; WriteBmp reports its own
  // failure, and either one gives exit code 1.
  const bool shot = captured && WriteBmp(shotFile, pixels, width, height);
  DestroyWindow(dialog);
  return shot ? 0 : 1;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
