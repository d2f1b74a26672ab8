// The installer: copies the distribution's files into the installed game folder under a progress
// dialog, then writes the install record, the shortcuts and the uninstall list; a cancelled or
// failed copy is rolled back. A folder it cannot write makes it ask for an elevated run of itself.
#pragma once

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Installer {

// The program; its exit status (ExitStatus of installer/InstallRecord.h): 0 only when the update
// was installed.
int InstallerMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FinishDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A picture of the large dialog and the percentage from which it shows (-1: never).
struct InstallPicture {
  HBITMAP bitmap = nullptr;
  int threshold = -1;
};
// The entry shown at `percent`: the highest-numbered one with a picture whose threshold has been
// reached, not the one with the highest threshold; -1 when none has.
int ChoosePicture(const InstallPicture* pictures, int count, int percent);
// Handles every waiting message of the thread, the dialog's keys first; never waits.
void PumpDialogMessages(HWND dialog);

}  // namespace VostGameSDK4th::Installer
