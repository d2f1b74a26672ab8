// The install record file, the uninstall list and the shortcuts of CSetupHelper2.
#include "installer/InstallerUtil.h"
#include "installer/SetupHelper2.h"
#include "platform/win32/Windows.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::Base::Auxiliary {

namespace {

typedef Thread::CCriticalLock Lock;

std::string ProgramsPath(const std::string& relative, const char* extension = "") {
  return CollapseBackslashes(GetSpecialFolderPath(CSIDL_PROGRAMS) + "\\" + relative + extension);
}

std::string DesktopPath(const std::string& name) {
  return CollapseBackslashes(Installer::GetDesktopPath() + "\\" + name + CSetupHelper2::kShortcutExtension);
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
  std::string block = "#AppName," + m_AppName + "\r\n#UninstallFile\r\n";
  for (const std::string& file : m_UninstallFiles.Paths()) block += file + "\r\n";
  block += "##\r\n#UninstallDirectory\r\n";
  for (const std::string& folder : m_UninstallDirectories.Paths()) block += folder + "\r\n";
  block += "##\r\n";
  // Opened at its end: each installation appends its block.
  File::CFileWin32 file;
  if (!file.Create(false, path)) return false;
  const bool written = file.Write(block.data(), static_cast<uint32_t>(block.size())) && file.Flush();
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
