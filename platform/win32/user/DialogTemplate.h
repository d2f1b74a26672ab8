// Dialog templates: tables in code that a program registers by id for its module, in place of
// compiled resources. Positions and sizes are dialog units of the template's font.
#pragma once

#include "platform/win32/user/User.h"

#include <string>
#include <vector>

struct VostDialogItem {
  int id;
  std::string className;  // "STATIC", "BUTTON" or PROGRESS_CLASSA
  std::string text;       // Shift-JIS
  int x, y, width, height;
  DWORD style;            // WS_CHILD and WS_VISIBLE are implied
  int bitmapId = 0;       // SS_BITMAP: the module's bitmap shown at creation
};

struct VostDialogTemplate {
  std::string title;  // Shift-JIS
  int width, height;
  DWORD style;        // WS_VISIBLE: shown once WM_INITDIALOG has run
  int pointSize;
  std::string faceName;  // Shift-JIS
  int weight;
  int charSet;
  std::vector<VostDialogItem> items;
};

// Later registrations of an id replace earlier ones.
void VostRegisterDialogTemplate(HINSTANCE instance, int id, const VostDialogTemplate& dialogTemplate);
// A bitmap the module carries; picture items show it. The registry keeps the handle for the process.
void VostRegisterBitmapResource(HINSTANCE instance, int id, HBITMAP bitmap);
