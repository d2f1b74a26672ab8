// The install record file, the uninstall list and the shortcuts of CSetupHelper2.
#include "installer/InstallerUtil.h"
#include "installer/SetupHelper2.h"
#include "platform/win32/Windows.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/util/PathUtil.h"

#include <unordered_set>

namespace VostGameSDK4th::Base::Auxiliary {

namespace {

typedef Thread::CCriticalLock Lock;

std::string ProgramsPath(const std::string& relative, const char* extension = "") {
  return CollapseBackslashes(GetSpecialFolderPath(CSIDL_PROGRAMS) + "\\" + relative + extension);
}

std::string DesktopPath(const std::string& name) {
  return CollapseBackslashes(Installer::GetDesktopPath() + "\\" + name + CSetupHelper2::kShortcutExtension);
}

// One application's block of uninstall.ini.
struct UninstallBlock {
  std::string name;
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

constexpr char kLineEnd[] = "\r\n";

// The lines of `text` after `at` up to "##", into `lines`; false when the text ends first.
bool TakeListLines(const std::string& text, size_t& at, std::vector<std::string>& lines) {
  for (;;) {
    const size_t end = text.find(kLineEnd, at);
    if (end == std::string::npos) return false;
    std::string line = text.substr(at, end - at);
    at = end + 2;
    if (line == "##") return true;
    lines.push_back(std::move(line));
  }
}

// Whether the line at `at` is `expected` (when `prefix`, starts with it), its rest in `rest`.
bool TakeLine(const std::string& text, size_t& at, const std::string& expected, bool prefix, std::string& rest) {
  const size_t end = text.find(kLineEnd, at);
  if (end == std::string::npos) return false;
  const std::string line = text.substr(at, end - at);
  if (prefix ? line.compare(0, expected.size(), expected) != 0 : line != expected) return false;
  rest = line.substr(expected.size());
  at = end + 2;
  return true;
}

// The blocks of an uninstall list; false when the text is not one as this program writes them.
bool ParseUninstallBlocks(const std::string& text, std::vector<UninstallBlock>& blocks) {
  std::string unused;
  for (size_t at = 0; at < text.size();) {
    UninstallBlock block;
    if (!TakeLine(text, at, "#AppName,", true, block.name) || !TakeLine(text, at, "#UninstallFile", false, unused) ||
        !TakeListLines(text, at, block.files) || !TakeLine(text, at, "#UninstallDirectory", false, unused) ||
        !TakeListLines(text, at, block.folders))
      return false;
    blocks.push_back(std::move(block));
  }
  return true;
}

std::string FormatUninstallBlock(const UninstallBlock& block) {
  std::string text = "#AppName," + block.name + kLineEnd + "#UninstallFile" + kLineEnd;
  for (const std::string& file : block.files) text += file + kLineEnd;
  text += std::string("##") + kLineEnd + "#UninstallDirectory" + kLineEnd;
  for (const std::string& folder : block.folders) text += folder + kLineEnd;
  return text + "##" + kLineEnd;
}

// What earlier installations listed and this one does not, in their order, then this one's
// list: their files stay installed, and a folder of theirs lies below none of this run's.
std::vector<std::string> KeepEarlier(const std::vector<std::string>& earlier, const std::vector<std::string>& now) {
  std::unordered_set<std::string> listed(now.begin(), now.end());
  std::vector<std::string> merged;
  for (const std::string& entry : earlier)
    if (listed.insert(entry).second) merged.push_back(entry);
  merged.insert(merged.end(), now.begin(), now.end());
  return merged;
}

// The list with `mine` in place of every earlier block of its application (at the first one's
// place, their entries kept), or after the others. Text that is not such a list stays as it is.
std::string UninstallListWith(const std::string& text, UninstallBlock mine) {
  std::vector<UninstallBlock> blocks;
  if (!ParseUninstallBlocks(text, blocks)) return text + FormatUninstallBlock(mine);
  UninstallBlock earlier;
  for (const UninstallBlock& block : blocks)
    if (block.name == mine.name) {
      earlier.files.insert(earlier.files.end(), block.files.begin(), block.files.end());
      earlier.folders.insert(earlier.folders.end(), block.folders.begin(), block.folders.end());
    }
  mine.files = KeepEarlier(earlier.files, mine.files);
  mine.folders = KeepEarlier(earlier.folders, mine.folders);
  std::string list;
  bool placed = false;
  for (const UninstallBlock& block : blocks) {
    const bool isMine = block.name == mine.name;
    if (isMine && placed) continue;
    list += FormatUninstallBlock(isMine ? mine : block);
    placed = placed || isMine;
  }
  return placed ? list : list + FormatUninstallBlock(mine);
}

}  // namespace

bool CSetupHelper2::OpenInstallRecordFile() {
  Lock lock(&m_Lock);
  const std::string folder = InstallRecordDirectory(), path = InstallRecordPath();
  CreateDirectoryRecursive(folder);
  File::CFindFile finder;
  if (!m_InstallRecordFile.Create(!finder.Exists(path), path)) return false;
  Installer::AddHiddenAttribute(folder);
  Installer::AddHiddenAttribute(path);
  return true;
}

void CSetupHelper2::CloseInstallRecordFile() {
  Lock lock(&m_Lock);
  m_InstallRecordFile.Close();
}

bool CSetupHelper2::WriteInstallRecord(InstallRecord record) {
  Lock lock(&m_Lock);
  std::vector<InstallRecord> records;
  if (!m_InstallRecordFile.IsOpen() || !FitsRecord(record) || !ReadInstallRecords(m_InstallRecordFile, records))
    return false;
  bool replaced = false;
  for (InstallRecord& stored : records)
    if (stored.name == record.name) {
      stored = record;
      replaced = true;
    }
  if (!replaced) records.push_back(record);
  return WriteInstallRecords(m_InstallRecordFile, records);
}

bool CSetupHelper2::FindInstallRecord(InstallRecord& record, const std::string& name) {
  Lock lock(&m_Lock);
  std::vector<InstallRecord> records;
  if (!m_InstallRecordFile.IsOpen() || !ReadInstallRecords(m_InstallRecordFile, records)) return false;
  for (const InstallRecord& stored : records) {
    File::CFindFile finder;
    if (stored.name == name && finder.Exists(stored.gameExecute)) {
      record = stored;
      return true;
    }
  }
  return false;
}

bool CSetupHelper2::WriteUninstallIni(const std::string& fileName) {
  Lock lock(&m_Lock);
  const std::string path = CollapseBackslashes(m_InstallDirectory + "\\" + fileName);
  _AddUninstallFile(path);
  // One block per application: an installation again replaces its block, which keeps what the
  // earlier ones listed.
  File::CFileWin32 file;
  if (!file.Create(false, path)) return false;
  const DWORD size = file.GetSize();
  std::string text(size == INVALID_FILE_SIZE ? 0 : size, '\0');
  if (size == INVALID_FILE_SIZE || !file.Seek(0, FILE_BEGIN) ||
      (!text.empty() && !file.Read(text.data(), static_cast<uint32_t>(text.size()))))
    return false;
  const std::string list =
      UninstallListWith(text, UninstallBlock{m_AppName, m_UninstallFiles.Paths(), m_UninstallDirectories.Paths()});
  const bool written = file.Seek(0, FILE_BEGIN) && file.Write(list.data(), static_cast<uint32_t>(list.size())) &&
                       SetEndOfFile(file.m_hFile) && file.Flush();
  file.Close();
  Installer::AddHiddenAttribute(path);
  return written;
}

bool CSetupHelper2::CreateDesktopShortcut(const std::string& target, const std::string& name) {
  Lock lock(&m_Lock);
  return Installer::CreateShortcut(target, DesktopPath(name));
}

bool CSetupHelper2::CreateProgramsFolder(const std::string& relativeFolder) {
  Lock lock(&m_Lock);
  return CreateDirectoryRecursive(ProgramsPath(relativeFolder));
}

bool CSetupHelper2::CreateProgramsShortcut(const std::string& target, const std::string& relativeName) {
  Lock lock(&m_Lock);
  return Installer::CreateShortcut(target, ProgramsPath(relativeName, kShortcutExtension));
}

void CSetupHelper2::AddDesktopShortcutToUninstall(const std::string& name) { _AddUninstallFile(DesktopPath(name)); }

void CSetupHelper2::AddProgramsShortcutToUninstall(const std::string& relativeName) {
  _AddUninstallFile(ProgramsPath(relativeName, kShortcutExtension));
}

void CSetupHelper2::AddProgramsFolderToUninstall(const std::string& relativeFolder) {
  _AddUninstallDirectory(ProgramsPath(relativeFolder));
}

}  // namespace VostGameSDK4th::Base::Auxiliary
