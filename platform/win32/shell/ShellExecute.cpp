#include "platform/win32/shell/ShellExecute.h"

#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Paths.h"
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

// Bytes as one word for a POSIX shell, exactly.
std::string ShellWord(const std::string& bytes) {
  std::string quoted = "'";
  for (char c : bytes) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// An argument for a POSIX shell, its bytes on disk kept exactly (a trailing backslash too).
std::string ShellQuoted(const std::string& cp932) { return ShellWord(DiskNameOfCp932OrRaw(cp932)); }

// The program as a shell finds it: its path on disk (a Z: path means nothing to a shell).
std::string ShellProgram(const std::string& file) {
  const ResolvedPath resolved = ResolvePath(file.c_str());
  return resolved.linux.empty() ? ShellQuoted(file) : ShellWord(resolved.linux);
}

// The refused command as a shell line that runs it again as it was asked.
std::string ShellLine(const VostElevationRequest& request) {
  std::string line = ShellProgram(request.file);
  for (const std::string& argument : SplitCommandLine(request.parameters)) {
    line += ' ';
    line += ShellQuoted(argument);
  }
  return line;
}

BOOL RefuseElevation(const SHELLEXECUTEINFOA& info) {
  VostElevationRequest request{Text(info.lpFile), Text(info.lpParameters), Text(info.lpDirectory)};
  std::fprintf(stderr, "elevation refused: %s\n", ShellLine(request).c_str());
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
