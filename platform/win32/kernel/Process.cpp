/*
 * Carries the Win32 process calls over to posix_spawn, waitpid and kill. CreateProcessA splits the
 * command line, finds the program's file, turns the arguments into what a Linux program reads and
 * spawns it. The pid then lives in a ProcessObject, whose watcher thread records the exit code and
 * wakes waiters; the exit-code, signal and terminate calls reach that object through its handle.
 * The remaining functions answer for the current process: its pseudo handle, its command line and
 * its age.
 */
#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/Text.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

extern char** environ;

using namespace vost::kernel;

namespace {

// One started program, shared by its handles and its watcher thread. The exit fields are written
// under WaitLock, and m_Ended goes from false to true once.
class ProcessObject : public KernelObject {
 public:
  explicit ProcessObject(pid_t pid) : m_Pid(pid) {}
  bool IsWaitable() const override { return true; }
  bool IsReady(DWORD) override { return m_Ended; }

  // A thread of its own reaps the program and signals its handles.
  static void Watch(const std::shared_ptr<ProcessObject>& process) {
    // The thread's copy of the shared pointer keeps the object alive until the program ends, even
    // when the caller has closed both handles or asked for none.
    std::thread([process] {
      int status = 0;
      // Waits without WaitLock, which would otherwise block ExitCode and Terminate for the
      // program's whole life. A signal caught by this thread only restarts the wait.
      while (waitpid(process->m_Pid, &status, 0) < 0 && errno == EINTR) {
      }
      std::lock_guard<std::mutex> guard(WaitLock());
      // A code given to Terminate wins, since the kernel would report only the SIGKILL. Otherwise
      // exit(3) gives 3, and a death by signal 11 gives 128 + 11 = 139.
      process->m_ExitCode = process->m_Terminated ? process->m_TerminateCode
                            : WIFEXITED(status)   ? DWORD(WEXITSTATUS(status))
                                                  : DWORD(128 + WTERMSIG(status));
      process->m_Ended = true;
      NotifyWaiters();
    }).detach();
  }
  DWORD ExitCode() {
    std::lock_guard<std::mutex> guard(WaitLock());
    return m_Ended ? m_ExitCode : STILL_ACTIVE;
  }
  bool Signal(int signal) {
    std::lock_guard<std::mutex> guard(WaitLock());  // the program is not reaped meanwhile
    return !m_Ended && kill(m_Pid, signal) == 0;
  }
  bool Terminate(DWORD code) {
    std::lock_guard<std::mutex> guard(WaitLock());
    if (m_Ended) return false;
    // Noted before the kill and under the lock the watcher needs, so the watcher finds the code
    // when it wakes.
    m_Terminated = true;
    m_TerminateCode = code;
    return kill(m_Pid, SIGKILL) == 0;
  }

 private:
  const pid_t m_Pid;
  bool m_Ended = false;
  bool m_Terminated = false;
  DWORD m_TerminateCode = 0;
  DWORD m_ExitCode = STILL_ACTIVE;
};

// Folders usually pass the X_OK test too, hence the check for a regular file. Links are followed.
bool IsExecutableFile(const std::string& linux) {
  struct stat info;
  return stat(linux.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(linux.c_str(), X_OK) == 0;
}

bool EndsWithExe(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  // The cast matters for Shift-JIS bytes above 0x7F: as negative chars they are outside what
  // tolower accepts.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".exe";
}

// The program to start: a Windows path, with or without its ".exe"; a bare name is also looked
// for along PATH. Empty when there is none.
std::string FindProgram(const std::string& name, bool& searchPath) {
  searchPath = false;
  // "tool.exe" is tried as it stands, then as "tool". A name without the suffix yields an empty
  // second candidate, which is skipped.
  for (const std::string& candidate : {name, EndsWithExe(name) ? name.substr(0, name.size() - 4) : std::string()}) {
    if (candidate.empty()) continue;
    ResolvedPath resolved = ResolvePath(candidate.c_str());
    if (!resolved.error && IsExecutableFile(resolved.linux)) return resolved.linux;
  }
  if (name.find_first_of("\\/:") != std::string::npos) return {};
  searchPath = true;
  // Not checked here: posix_spawnp walks PATH, and its ENOENT becomes ERROR_FILE_NOT_FOUND in
  // CreateProcessA.
  return Cp932ToUtf8OrRaw(EndsWithExe(name) ? name.substr(0, name.size() - 4) : name);
}

// "NAME=value\0...\0\0" as Windows passes an environment block.
std::vector<std::string> EnvironmentOf(const char* block) {
  std::vector<std::string> entries;
  // Each step passes an entry and its zero: in "A=1\0BC=2\0\0" it moves 4 bytes, then 5, and stops
  // at the empty entry. A null block gives no entries.
  for (; block && *block; block += entries.back().size() + 1) entries.emplace_back(block);
  return entries;
}

// An argument as the child gets it: UTF-8, as a Linux program reads its arguments. The child
// takes the backslashes of a Windows path for separators, so a full path whose names hold a
// backslash of their own goes as its Linux path, whose backslashes are names' on both sides.
std::string ChildArgument(const std::string& argument) {
  const bool fullPath = argument.rfind("\\", 0) == 0 || (argument.size() > 2 && argument[1] == ':' && argument[2] == '\\');
  if (fullPath && HoldsNameBackslash(argument)) {
    // The error is not looked at, because a path missing only its last name still resolves, as for
    // a file the child is to create.
    const ResolvedPath resolved = ResolvePath(argument.c_str());
    if (!resolved.linux.empty()) return resolved.linux;
  }
  return DiskNameOfCp932OrRaw(argument);
}

// The pointers lead into `texts`, which must outlive them and stay unchanged. The closing null
// ends the list for exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA, LPPROCESS_INFORMATION information) {
  std::vector<std::string> arguments = SplitCommandLine(commandLine ? commandLine : QuoteArgument(application ? application : ""));
  if (arguments.empty() && !application) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  bool searchPath = false;
  std::string program = FindProgram(application ? application : arguments[0], searchPath);
  if (program.empty()) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
  if (arguments.empty()) arguments.emplace_back();
  // The child sees the program found here as its argument 0, whatever first word the command line
  // held.
  arguments[0] = program;
  for (size_t i = 1; i < arguments.size(); ++i) arguments[i] = ChildArgument(arguments[i]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (currentDirectory) {
    ResolvedPath folder = ResolvePath(currentDirectory);
    if (folder.error) {
      posix_spawn_file_actions_destroy(&actions);
      return Fail(ERROR_DIRECTORY, FALSE);
    }
    posix_spawn_file_actions_addchdir_np(&actions, folder.linux.c_str());
  }
  std::vector<std::string> variables = EnvironmentOf(static_cast<const char*>(environment));
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(variables);
  pid_t pid = 0;
  // Without a block the child inherits this process's current environment.
  char** childEnvironment = environment ? envp.data() : environ;
  int error = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), childEnvironment)
                         : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), childEnvironment);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return Fail(error == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorOfErrno(error), FALSE);

  auto process = std::make_shared<ProcessObject>(pid);
  ProcessObject::Watch(process);
  if (information) {
    // Two handles to one object, so both are signalled together and each is closed on its own.
    information->hProcess = AddHandle(process);
    information->hThread = AddHandle(process);
    information->dwProcessId = static_cast<DWORD>(pid);
    information->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (!exitCode) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (process == GetCurrentProcess()) return *exitCode = STILL_ACTIVE, TRUE;
  std::shared_ptr<ProcessObject> object = FindHandleAs<ProcessObject>(process);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  *exitCode = object->ExitCode();
  return TRUE;
}

BOOL vost::kernel::SignalProcess(HANDLE process, int signal) {
  std::shared_ptr<ProcessObject> object = FindHandleAs<ProcessObject>(process);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return object->Signal(signal) ? TRUE : Fail(ERROR_ACCESS_DENIED, FALSE);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  // Ends at once, without the atexit handlers and static destructors that ExitProcess runs.
  if (process == GetCurrentProcess()) _exit(static_cast<int>(exitCode));
  std::shared_ptr<ProcessObject> object = FindHandleAs<ProcessObject>(process);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return object->Terminate(exitCode) ? TRUE : Fail(ERROR_ACCESS_DENIED, FALSE);
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void ExitProcess(UINT exitCode) { std::exit(static_cast<int>(exitCode)); }

namespace {

// Built on first use and kept in one string. A pointer from GetCommandLineA holds only until
// VostSetCommandLine assigns a new line.
std::string& CommandLine() {
  static std::string line = [] {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    char program[MAX_PATH];
    std::string text = QuoteArgument(GetModuleFileNameA(nullptr, program, MAX_PATH) ? program : "");
    // Skips argument 0, for which the module's own file name already stands.
    size_t start = raw.find('\0');
    // Every argument ends in a zero: for "game\0-w\0" start is 4, end is 7, "-w" is taken, and 8 <
    // 8 stops the loop.
    while (start != std::string::npos && start + 1 < raw.size()) {
      size_t end = raw.find('\0', start + 1);
      text += ' ';
      text += QuoteArgument(Cp932OfArgument(raw.substr(start + 1, end - start - 1)));
      start = end;
    }
    return text;
  }();
  return line;
}

}  // namespace

LPSTR GetCommandLineA() { return CommandLine().data(); }

void VostSetCommandLine(LPCSTR line) { CommandLine() = line ? line : ""; }

namespace {

// This clock also counts time spent suspended and does not jump when the date is set.
ULONGLONG BootClockMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return ULONGLONG(now.tv_sec) * 1000000u + ULONGLONG(now.tv_nsec) / 1000u;
}

// The program's start, taken as it loads, before any static object of its own is built. Not the
// kernel's record of the process's start: a process that became this program by exec (a launcher
// script's last command) was made when the script began, maybe a whole build earlier.
ULONGLONG g_ProgramStart = 0;
// 101 is the earliest priority open to programs. The zero above is a constant initialiser, so no
// later start-up step overwrites the time noted.
__attribute__((constructor(101))) void NoteProgramStart() { g_ProgramStart = BootClockMicroseconds(); }

}  // namespace

ULONGLONG VostProcessAgeMicroseconds() {
  const ULONGLONG now = BootClockMicroseconds();
  // The difference is unsigned, so the comparison keeps it from wrapping.
  return now > g_ProgramStart ? now - g_ProgramStart : 0;
}
