#include "platform/win32/shell/ShellExecute.h"

#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Text.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

using namespace vost::kernel;

namespace {

std::mutex g_RequestLock;
std::optional<VostElevationRequest> g_LastRequest;

std::string Text(LPCSTR text) { return text ? text : ""; }

BOOL RefuseElevation(const SHELLEXECUTEINFOA& info) {
  VostElevationRequest request{Text(info.lpFile), Text(info.lpParameters), Text(info.lpDirectory)};
  std::fprintf(stderr, "elevation refused: %s %s\n", Cp932ToUtf8OrRaw(request.file).c_str(),
               Cp932ToUtf8OrRaw(request.parameters).c_str());
  {
    std::lock_guard<std::mutex> guard(g_RequestLock);
    g_LastRequest = std::move(request);
  }
  return Fail(ERROR_CANCELLED, FALSE);
}

}  // namespace

BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info) {
  if (!info || info->cbSize != sizeof *info || !info->lpFile || !*info->lpFile) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  info->hProcess = nullptr;
  const std::string verb = Text(info->lpVerb);
  if (verb == "runas") return RefuseElevation(*info);
  if (!verb.empty() && verb != "open") return Fail(ERROR_NOT_SUPPORTED, FALSE);
  std::string commandLine = QuoteArgument(info->lpFile);
  if (info->lpParameters && *info->lpParameters) commandLine += std::string(" ") + info->lpParameters;
  STARTUPINFOA startup{};
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(info->lpFile, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, info->lpDirectory, &startup,
                      &started)) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(GetLastError()));
    return FALSE;
  }
  CloseHandle(started.hThread);
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
    info->hProcess = started.hProcess;
  else
    CloseHandle(started.hProcess);
  return TRUE;
}

bool VostLastElevationRequest(VostElevationRequest& request) {
  std::lock_guard<std::mutex> guard(g_RequestLock);
  if (!g_LastRequest) return false;
  request = *g_LastRequest;
  return true;
}
