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

// One application's block of uninstall.ini, with its text as it was read.
struct UninstallBlock {
  std::string name;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::string text;
};

// An uninstall list as read: the text before the first block, kept as it is, and the blocks.
struct UninstallList {
  std::string lead;
  std::vector<UninstallBlock> blocks;
};

constexpr char kLineEnd[] = "\r\n";
constexpr char kAppNameLine[] = "#AppName,";

// Reads any text as blocks, so that a damaged one (a line cut, a header lost, a block cut off)
// costs no other block its entries: a block runs from its "#AppName," line to the next; within
// it "#UninstallFile" and "#UninstallDirectory" open their lists and "##" closes them; a line
// outside a list is taken as a file, the entries a list starts with.
UninstallList ParseUninstallList(const std::string& text) {
  UninstallList list;
  enum class Section { kNone, kFiles, kFolders } section = Section::kNone;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(kLineEnd, at), text.size());
    const size_t next = std::min(end + 2, text.size());
    const std::string line = text.substr(at, end - at), whole = text.substr(at, next - at);
    at = next;
    if (line.rfind(kAppNameLine, 0) == 0) {
      list.blocks.push_back(UninstallBlock{line.substr(sizeof kAppNameLine - 1), {}, {}, ""});
      section = Section::kNone;
    }
    if (list.blocks.empty()) {
      list.lead += whole;
      continue;
    }
    UninstallBlock& block = list.blocks.back();
    block.text += whole;
    if (line.rfind(kAppNameLine, 0) == 0) continue;
    if (line == "#UninstallFile")
      section = Section::kFiles;
    else if (line == "#UninstallDirectory")
      section = Section::kFolders;
    else if (line == "##")
      section = Section::kNone;
    else if (!line.empty())
      (section == Section::kFolders ? block.folders : block.files).push_back(line);
  }
  return list;
}

std::string FormatUninstallBlock(const UninstallBlock& block) {
  std::string text = kAppNameLine + block.name + kLineEnd + "#UninstallFile" + kLineEnd;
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

// Text cut off mid-line (a damaged file's end) ends its line before more follows.
void EndLine(std::string& text) {
  if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, kLineEnd) != 0)) text += kLineEnd;
}

// The list with `mine` in place of every earlier block of its application (at the first one's
// place, their entries kept), or after the others. Other text stays as it is.
std::string UninstallListWith(const std::string& text, UninstallBlock mine) {
  const UninstallList earlierList = ParseUninstallList(text);
  UninstallBlock earlier;
  for (const UninstallBlock& block : earlierList.blocks)
    if (block.name == mine.name) {
      earlier.files.insert(earlier.files.end(), block.files.begin(), block.files.end());
      earlier.folders.insert(earlier.folders.end(), block.folders.begin(), block.folders.end());
    }
  mine.files = KeepEarlier(earlier.files, mine.files);
  mine.folders = KeepEarlier(earlier.folders, mine.folders);
  std::string list = earlierList.lead;
  EndLine(list);
  bool placed = false;
  for (const UninstallBlock& block : earlierList.blocks) {
    const bool isMine = block.name == mine.name;
    if (isMine && placed) continue;
    list += isMine ? FormatUninstallBlock(mine) : block.text;
    EndLine(list);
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
  if (!m_InstallRecordFile.Create(!finder.Exists(path), path)) {
    m_InstallRecordError = GetLastError();
    return false;
  }
  m_InstallRecordError = 0;
  Installer::AddHiddenAttribute(folder);
  Installer::AddHiddenAttribute(path);
  return true;
}

void CSetupHelper2::CloseInstallRecordFile() {
  Lock lock(&m_Lock);
  // Removed while still held, so that no other run has it open meanwhile.
  if (m_InstallRecordFile.IsOpen() && m_InstallRecordFile.GetSize() == 0) DeleteFileA(InstallRecordPath().c_str());
  m_InstallRecordFile.Close();
}

bool CSetupHelper2::IsInstallRecordBusy() {
  Lock lock(&m_Lock);
  return m_InstallRecordError == ERROR_SHARING_VIOLATION;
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
