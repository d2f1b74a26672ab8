// The install record file, the uninstall list and the shortcuts of CSetupHelper2.
#include "installer/InstallerUtil.h"
#include "installer/SetupHelper2.h"
#include "platform/win32/Windows.h"
#include "platform/win32/kernel/Readable.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/file/SafeFileWrite.h"
#include "sdk/base/util/PathUtil.h"

#include <cstdint>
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

// The list as it stands, empty when there is none; never read through a link in its place.
bool ReadUninstallList(const std::string& path, std::string& text) {
  text.clear();
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  LARGE_INTEGER size{};
  DWORD read = 0;
  bool whole = GetFileSizeEx(file, &size) && size.QuadPart <= UINT32_MAX;
  if (whole) {
    text.resize(static_cast<size_t>(size.QuadPart));
    whole = ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  }
  // A list that shrank meanwhile is no whole list.
  if (whole && read != text.size()) {
    whole = false;
    SetLastError(ERROR_HANDLE_EOF);
  }
  const DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return whole;
}

constexpr char kRecordSubject[] = "インストール情報のファイル";
constexpr char kListSubject[] = "アンインストール情報のファイル";

// What keeps `path` from being a file of records the installer rewrites, said after its subject
// ("…がリンクの"); null when nothing does. Read-only is kept to, as Windows keeps to it for
// everyone, although it binds no root here.
const char* NotARecordFile(const std::string& path) {
  if (VostIsSymbolicLink(path.c_str())) return "がリンクの";
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return nullptr;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "がフォルダの";
  if (attributes & FILE_ATTRIBUTE_DEVICE) return "がファイルでもフォルダでもない";
  if (attributes & FILE_ATTRIBUTE_READONLY) return "が読み取り専用の";
  return nullptr;
}

// The refusal naming the file of records `path` and why: what stands there (`kind`), else the
// `failure` and the system's reason for `error`.
std::string RecordFileRefusal(const std::string& path, const char* subject, const char* kind, const char* failure,
                              DWORD error) {
  const std::string text = VostReadablePath(path) + "\n" + subject + (kind ? kind : failure) + "ため、インストールできません。";
  return kind ? text : text + "\n" + Installer::SystemErrorText(error);
}

// A record cut before the end of its count holds nothing that can be read: it is emptied (the
// record of no installation) and said so on standard error. False, with the error, when the
// record cannot be read or emptied.
bool RepairCutRecord(File::CFileWin32& file, const std::string& path) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.m_hFile, &size)) return false;
  if (size.QuadPart > 0 && size.QuadPart < static_cast<LONGLONG>(kRecordCountBytes)) {
    if (!file.Seek(0, FILE_BEGIN) || !SetEndOfFile(file.m_hFile) || !file.Flush()) return false;
    OutputDebugStringA(("インストール情報のファイルが壊れていて読み取れる記録がないため、空にしました: " +
                        VostReadablePath(path) + "\n").c_str());
  }
  std::vector<InstallRecord> records;
  return ReadInstallRecords(file, records);
}

// The whole record file, for putting it back.
bool ReadWholeRecordFile(File::CFileWin32& file, std::string& bytes) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.m_hFile, &size) || size.QuadPart > UINT32_MAX) return false;
  bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
  return file.Seek(0, FILE_BEGIN) && (bytes.empty() || file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

}  // namespace

std::string CSetupHelper2::PrepareRecordFiles(const std::string& uninstallIni) {
  Lock lock(&m_Lock);
  const std::string record = InstallRecordPath();
  if (const char* kind = NotARecordFile(record); kind || !m_InstallRecordFile.IsOpen()) {
    if (m_InstallRecordError == ERROR_SHARING_VIOLATION) return _RecordRefusal();
    // Closed as it was found: a record refused is not removed for being empty.
    m_InstallRecordFile.Close();
    return RecordFileRefusal(record, kRecordSubject, kind, "を開くことができない", m_InstallRecordError);
  }
  if (!RepairCutRecord(m_InstallRecordFile, record))
    return RecordFileRefusal(record, kRecordSubject, nullptr, "を読み込むことができない", GetLastError());
  std::string list;
  if (const char* kind = NotARecordFile(uninstallIni); kind || !ReadUninstallList(uninstallIni, list))
    return RecordFileRefusal(uninstallIni, kListSubject, kind, "を読み込むことができない", GetLastError());
  return "";
}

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
  std::string before;
  if (!m_RecordBefore) {
    if (!ReadWholeRecordFile(m_InstallRecordFile, before)) return false;
    m_RecordBefore = before;
  }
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
  // earlier ones listed. The new list is written beside the old one, flushed and renamed over
  // it, so a failure at any step leaves the old list whole.
  std::string text;
  if (!ReadUninstallList(path, text)) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const std::string list =
      UninstallListWith(text, UninstallBlock{m_AppName, m_UninstallFiles.Paths(), m_UninstallDirectories.Paths(), ""});
  if (!File::WriteFileReplacing(path, list.data(), static_cast<uint32_t>(list.size()))) return false;
  // Only a list that was replaced has anything to put back: a failed write left it whole.
  if (!m_ListBefore) {
    m_ListBefore = text;
    m_ListAttributesBefore = attributes;
    m_ListPath = path;
  }
  Installer::AddHiddenAttribute(path);
  return true;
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

// A failed run leaves nothing of itself: the record as it was (an empty one then goes as the
// file closes), the list as it was or none, each only while the game folder is in place.
bool CSetupHelper2::PutBackRecordFiles() {
  Lock lock(&m_Lock);
  bool whole = true;
  if (m_RecordBefore && m_InstallRecordFile.IsOpen()) {
    const std::string& bytes = *m_RecordBefore;
    whole = m_InstallRecordFile.Seek(0, FILE_BEGIN) &&
            (bytes.empty() || m_InstallRecordFile.Write(bytes.data(), static_cast<uint32_t>(bytes.size()))) &&
            SetEndOfFile(m_InstallRecordFile.m_hFile) && m_InstallRecordFile.Flush();
    if (!whole) {
      const DWORD error = GetLastError();
      m_RecordFilesLeft.push_back({InstallRecordPath(), kRecordSubject, error});
    }
    m_RecordBefore.reset();
  }
  if (m_ListBefore && _InPlace()) {
    const std::string& path = m_ListPath;
    const std::string& bytes = *m_ListBefore;
    const bool put = m_ListAttributesBefore == INVALID_FILE_ATTRIBUTES
                         ? DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND
                         : File::WriteFileReplacing(path, bytes.data(), static_cast<uint32_t>(bytes.size())) &&
                               SetFileAttributesA(path.c_str(), m_ListAttributesBefore);
    if (!put) m_RecordFilesLeft.push_back({path, kListSubject, GetLastError()});
    whole = put && whole;
    m_ListBefore.reset();
  }
  return whole;
}

std::string CSetupHelper2::RecordFilesNotPutBack() {
  Lock lock(&m_Lock);
  std::string text;
  for (const RecordFileLeft& left : m_RecordFilesLeft) {
    std::string reason = Installer::SystemErrorText(left.error);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    text += std::string(text.empty() ? "" : "\n") + left.subject + "「" + VostReadablePath(left.path) +
            "」を元に戻せませんでした。\n" + reason;
  }
  return text;
}

}  // namespace VostGameSDK4th::Base::Auxiliary
