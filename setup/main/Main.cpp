/*
 * Hands a console start to SetupMain, whose status becomes the process's exit code.
 */
#include "setup/SetupLauncher.h"

int main() {
  return VostGameSDK4th::Setup::SetupMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
