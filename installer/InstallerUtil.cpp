/*
 * Wraps Win32 file, shell, registry and COM calls for the setup code, turning their buffers,
 * handles and error codes into strings, lists and bools. Removal builds on the other helpers:
 * DeleteTree asks IsPlainFolder, which rests on FinalPath, before it lists a folder through
 * FindEntries and calls itself on the entries. CreateMissingFolders reports what it made so that a
 * caller can take it away again. No state is kept between calls, and a failure usually comes back
 * as an empty string, 0 or false.
 */
#include "installer/InstallerUtil.h"

#include "installer/Registory.h"
#include "platform/win32/Windows.h"
#include "platform/win32/com/ComPtr.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/thread/ThreadLocal.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

#include <cstring>

namespace VostGameSDK4th::Installer {

namespace {

constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr int kElevatedFrom = 11;

// Whether `folder` is itself where its parent's entry of that name is, not a link elsewhere.
bool IsPlainFolder(const std::string& folder) {
  std::string parent, name;
  SplitDirectoryAndName(folder, parent, name);
  // Links above the folder resolve alike on both sides, so only a link at the folder itself makes
  // them differ: D:\Game\Data leading to E:\Other compares e:\other with d:\game\data. A path that
  // cannot be resolved counts as not plain.
  const std::string at = ToLowerPath(FinalPath(folder)), parentAt = ToLowerPath(FinalPath(parent));
  return !at.empty() && !parentAt.empty() && at == CollapseBackslashes(parentAt + "\\" + ToLowerPath(name));
}

}  // namespace

std::string FinalPath(const std::string& path) {
  std::string final(MAX_PATH, '\0');
  DWORD length = VostGetFinalPathNameA(path.c_str(), final.data(), static_cast<DWORD>(final.size()));
  // A length that does not fit is taken as the size needed, NUL included: a 300-character path
  // gives 301 first, then 300 once the buffer holds 301. A second result that still does not fit
  // is dropped as a failure is.
  if (length >= final.size()) {
    final.resize(length);
    length = VostGetFinalPathNameA(path.c_str(), final.data(), length);
  }
  final.resize(length < final.size() ? length : 0);
  return final;
}

std::string FolderOf(const std::string& path) {
  std::string folder, name;
  SplitDirectoryAndName(path, folder, name);
  return folder;
}

std::string SystemErrorText(DWORD error) {
  char text[512] = {};
  // Inserts are ignored because no arguments are passed for placeholders such as %1.
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text, nullptr);
  return std::string(text, length);
}

void AddHiddenAttribute(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

int GetOSVersionCode(int& servicePackMajor) {
  // Every NT 6.x is 11; what this program does not know by name is 12.
  static constexpr OSVersionCodes kInstallerCodes{12, 12, {11, 11}, 11, 12};
  return ::GetOSVersionCode(servicePackMajor, kInstallerCodes);
}

int GetOSVersionCode() {
  int servicePack = 0;
  return GetOSVersionCode(servicePack);
}

std::string GetDesktopPath() {
  Base::File::CRegistory registry;
  if (!registry.Open(kShellFoldersKey)) {
    DebugLog("GetDesktopPath() レジストリオープンに失敗");
    return "";
  }
  std::string desktop;
  if (!registry.GetString("Desktop", desktop)) {
    DebugLog("GetDesktopPath() レジストリ値取得に失敗");
    return "";
  }
  return desktop;
}

std::string GetRelativePath(const std::string& path, const std::string& base) {
  if (base.empty() || path.size() < base.size()) return "";
  if (ToLowerPath(path.substr(0, base.size())) != ToLowerPath(base)) return "";
  const size_t cut = EndsWithSeparator(base) ? base.size() : base.size() + 1;
  return cut < path.size() ? path.substr(cut) : "";
}

std::string GetDriveRoot(const std::string& path) {
  if (!IsAbsolutePath(path) || path.size() < 2 || path[1] != ':') return "";
  return CollapseBackslashes(path.substr(0, 2) + "\\");
}

bool CreateMissingFolders(const std::string& folder, std::vector<std::string>& made) {
  std::vector<std::string> missing;
  // The missing folders must be noted before anything is created, as afterwards they look like the
  // rest. Inserting at the front puts parents first; a root that is its own parent ends the walk.
  for (std::string at = folder; !at.empty() && GetFileAttributesA(at.c_str()) == INVALID_FILE_ATTRIBUTES;) {
    missing.insert(missing.begin(), at);
    const std::string parent = GetParentDirectory(at);
    if (parent == at) break;
    at = parent;
  }
  // A file in the way counts as there for the making: only what stands after tells.
  const DWORD error = CreateDirectoryRecursive(folder) ? ERROR_ALREADY_EXISTS : GetLastError();
  // Runs after a failed creation too, so folders made before the failure still reach the caller
  // for its rollback.
  for (const std::string& at : missing)
    if (GetFileAttributesA(at.c_str()) != INVALID_FILE_ATTRIBUTES) made.push_back(at);
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  // The attribute queries above may have replaced the creation's error, so it is set again for the
  // caller's message.
  SetLastError(error);
  return false;
}

std::vector<std::string> FindEntries(const std::string& pattern, const std::function<bool(const WIN32_FIND_DATAA&)>& wanted) {
  std::vector<std::string> paths;
  const std::string folder = FolderOf(pattern);
  Base::File::CFindFile finder;
  WIN32_FIND_DATAA data;
  for (bool found = finder.Find(pattern, data); found; found = finder.FindNext(data)) {
    const std::string name = data.cFileName;
    // Find data holds bare names, hence the folder in front. Letting "." through would make
    // DeleteTree call itself on the same folder without end.
    if (name != "." && name != ".." && wanted(data)) paths.push_back(folder + "\\" + name);
  }
  return paths;
}

bool RemoveDirectoryPath(const std::string& path) { return RemoveDirectoryA(GetFullPath(path).c_str()) != FALSE; }

bool DeleteTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A path that is already gone counts as deleted.
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileA(path.c_str()) != FALSE;
  if (!IsPlainFolder(path)) return false;
  // One entry that stays does not stop the others: the recursive call stands before the && so that
  // it runs even when whole is already false.
  bool whole = true;
  for (const std::string& entry : FindEntries(path + "\\*", [](const WIN32_FIND_DATAA&) { return true; }))
    whole = DeleteTree(entry) && whole;
  return whole && RemoveDirectoryPath(path);
}

bool ShellExecuteAndWait(const std::string& program, bool wait, const std::string& folder,
                         const std::string& parameters, DWORD* exitCode) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // NOCLOSEPROCESS is what fills hProcess for the wait and the exit code, and it leaves the handle
  // for this function to close.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = GetOSVersionCode() >= kElevatedFrom ? "runas" : "";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return false;
  if (wait) WaitForSingleObject(info.hProcess, INFINITE);
  if (wait && exitCode && info.hProcess) GetExitCodeProcess(info.hProcess, exitCode);
  if (info.hProcess) CloseHandle(info.hProcess);
  // True tells that the program was started, not that it succeeded; exitCode is left untouched
  // when wait is false or the shell gave no process handle.
  return true;
}

uint64_t GetDiskFreeBytes(const std::string& path) {
  typedef BOOL (*FreeSpaceQuery)(LPCSTR, ULARGE_INTEGER*, ULARGE_INTEGER*, ULARGE_INTEGER*);
  // The entry point is looked up by name, as on systems that may lack it; this platform always has it.
  auto query = reinterpret_cast<FreeSpaceQuery>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA"));
  ULARGE_INTEGER available{}, total{}, free{};
  // The copy worker refuses to start when this is not above the total size, so a failed query
  // reads there as too little space.
  if (!query || !query(path.c_str(), &available, &total, &free)) return 0;
  return available.QuadPart;
}

bool CreateShortcut(const std::string& target, const std::string& link) {
  CreateDirectoryRecursive(FolderOf(link));
  const std::string workingFolder = FolderOf(target);
  ::ComInitialize();
  bool saved = false;
  IShellLinkA* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shellLink)))) {
    shellLink->SetPath(target.c_str());
    shellLink->SetWorkingDirectory(workingFolder.c_str());
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      // IPersistFile takes a wide path, so the link is converted from the ANSI code page. The
      // zeroed extra element keeps the text terminated.
      WCHAR wide[MAX_PATH + 1] = {};
      MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
      saved = SUCCEEDED(file->Save(wide, TRUE));
      file->Release();
    }
    shellLink->Release();
  }
  ::ComUninitialize();
  return saved;
}

}  // namespace VostGameSDK4th::Installer
