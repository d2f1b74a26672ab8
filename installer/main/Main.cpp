/*
 * Runs the installer from a plain main with WinMain-style arguments; its result becomes the exit
 * status.
 */
#include "installer/InstallerProgram.h"

int main() {
  return VostGameSDK4th::Installer::InstallerMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
