/*
 * Builds the installer's dialogs and pictures in code and registers them under the given module
 * instance. Three templates go in first: a large progress dialog with a picture, a small one
 * without, and the finish dialog. Two generated gradient bitmaps follow, under the same ids that
 * the picture controls name. Registration has to come before a dialog is created from these
 * templates.
 */
#include "installer/InstallerResources.h"

#include "platform/win32/Windows.h"
#include "platform/win32/user/DialogTemplate.h"

namespace VostGameSDK4th::Installer {

namespace {

constexpr DWORD kDialogFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
constexpr int kPointSize = 10;
const char kFace[] = "ＭＳ Ｐゴシック";

// Adds the shared frame, font and charset to each template. Positions and sizes are dialog units,
// which scale with the font, so changing the face or point size resizes every dialog.
VostDialogTemplate Dialog(const char* title, int width, int height, DWORD visible, std::vector<VostDialogItem> items) {
  return VostDialogTemplate{title, width, height, kDialogFrame | visible, kPointSize, kFace, FW_NORMAL,
                            SHIFTJIS_CHARSET, std::move(items)};
}

// The pictures the product ships are not part of the sources: placeholders of their size, a
// soft diagonal gradient.
HBITMAP PlaceholderPicture(int width, int height) {
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so row 0 in memory is the top row.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  // DIB rows are padded to a multiple of four bytes: width 250 needs 750 bytes and takes 752.
  const int pitch = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = static_cast<BYTE*>(bits) + y * pitch + x * 3;
      // Bytes are in blue, green, red order. Multiplying before dividing keeps the integer ramp
      // smooth; blue runs from 160 to at most 239, so it fits a byte.
      pixel[0] = static_cast<BYTE>(160 + 80 * y / height);
      pixel[1] = static_cast<BYTE>(120 + 60 * (x + y) / (width + height));
      pixel[2] = static_cast<BYTE>(60 + 80 * x / width);
    }
  return bitmap;
}

}  // namespace

void RegisterInstallerResources(HINSTANCE instance) {
  // Created without WS_VISIBLE, unlike the other two, so it stays hidden until shown explicitly.
  VostRegisterDialogTemplate(instance, kLargeProgressDialog,
                             Dialog("インストール", 471, 449, 0,
                                    {{kProgressBar, PROGRESS_CLASSA, "", 7, 401, 457, 14, WS_BORDER},
                                     {kStatusText, "STATIC", "", 7, 384, 457, 8, SS_LEFT},
                                     {kPercentText, "STATIC", "0 %", 433, 422, 31, 8, SS_RIGHT},
                                     {IDCANCEL, "BUTTON", "中止", 210, 428, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
                                     {kPicture, "STATIC", "", 7, 7, 457, 369, SS_BITMAP, kLargePicture}}));
  // Uses the same control ids as the large dialog, except that it has no kPicture.
  VostRegisterDialogTemplate(instance, kSmallProgressDialog,
                             Dialog("インストール", 281, 70, WS_VISIBLE,
                                    {{IDCANCEL, "BUTTON", "中止", 115, 49, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
                                     {kProgressBar, PROGRESS_CLASSA, "", 7, 29, 267, 14, WS_BORDER},
                                     {kStatusText, "STATIC", "", 7, 14, 267, 8, SS_LEFT},
                                     {kPercentText, "STATIC", "0 %", 240, 46, 34, 8, SS_RIGHT}}));
  VostRegisterDialogTemplate(instance, kFinishDialog,
                             Dialog("インストール正常終了", 319, 225, WS_VISIBLE,
                                    {{IDOK, "BUTTON", "OK", 262, 204, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                                     {kPicture, "STATIC", "", 7, 7, 143, 212, SS_BITMAP, kFinishPicture},
                                     {-1, "STATIC", "ゲームのセットアップが、正常に終了しました。", 159, 55, 145, 8, SS_LEFT}}));
  // Static, so a repeated call registers the same handles instead of creating new bitmaps.
  static HBITMAP largePicture = PlaceholderPicture(800, 600);
  static HBITMAP finishPicture = PlaceholderPicture(250, 344);
  VostRegisterBitmapResource(instance, kLargePicture, largePicture);
  VostRegisterBitmapResource(instance, kFinishPicture, finishPicture);
}

}  // namespace VostGameSDK4th::Installer
