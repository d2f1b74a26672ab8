#include "sdk/gamelibrary/save/ConfigData.h"

#include <algorithm>

#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/Archive.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/file/SafeFileWrite.h"
#include "sdk/base/file/ZipArchiveFile.h"
#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::GameLibrary {

namespace {

// The save folder of the user data folder, with a file name.
std::string SaveFolderPath(const char* name) {
  return GetFullPath(Base::AppFrame::GetUserDataDirectory() + "\\save\\" + name);
}

// Fresh values of a table's slots; the slots no table names are 0.
template <size_t N>
void ApplyDefaults(std::vector<int32_t>& values, const SlotRecord (&table)[N]) {
  std::fill(values.begin(), values.end(), 0);
  for (const SlotRecord& record : table) std::fill_n(values.begin() + record.slot, record.count, record.defaultValue);
}

struct ScreenSize {
  int windowType, width, height;
};
constexpr ScreenSize kScreenSizes[] = {
    {0, 1280, 720}, {1, 1024, 576}, {2, 800, 450}, {10, 1280, 960}, {11, 1024, 768}, {12, 800, 600},
};

}  // namespace

CConfigData::CConfigData() {
  _CheckContentFiles();
  _LoadCgViewList();
  _LoadPlayViewList();
  _LoadSoundViewList();
  _LoadVoiceTypeList();
  m_FPS = Base::AppFrame::CInitializerScript::GetInt("FPS");
}

CConfigData::~CConfigData() = default;

void CConfigData::Clear() {
  SetDefaultConfig();
  ApplyDefaults(GlobalData, kFrameworkGlobalSlots);
  for (std::string& s : GlobalString) s.clear();
  std::fill(CgViewFlag.begin(), CgViewFlag.end(), 0);
  std::fill(ExtraData.begin(), ExtraData.end(), 0);
  std::fill(SoundViewFlag.begin(), SoundViewFlag.end(), 0);
  _CheckContentFiles();
}

void CConfigData::SetDefaultConfig() {
  ApplyDefaults(ConfigData, kFrameworkConfigSlots);
  ConfigData[CONFIG_EXTRA_CONTENT] = (GlobalData[GLOBAL_CONTENT_FLAGS] & CONTENT_EXTRA) ? 1 : 0;
}

// The read marks are read whatever became of cfg.sav: the save at exit writes them back. A
// damaged file is kept aside by the archive, so that the save at exit cannot replace it.
bool CConfigData::Load() {
  // Only the game writes its save folder, one copy per user: the temporary files of other
  // processes there are what saves cut short left.
  Base::File::RemoveStaleTemporaryFiles(SaveFolderPath(""));
  Base::File::CArchive archive(false);
  const bool loaded = archive.LoadSaved(SaveFolderPath("cfg.sav"));
  if (loaded) Serialize(&archive);
  else Clear();
  m_ReadChecker.Load(SaveFolderPath("read.sav"));
  if (loaded) _CheckContentFiles();
  return loaded;
}

// A lost read.sav must not hide behind a written cfg.sav. The archive creates the save folder.
// A failure is logged: the callers save on the way out, where nobody could be told.
bool CConfigData::Save() {
  Base::File::CArchive archive(true);
  Serialize(&archive);
  const std::string marksPath = SaveFolderPath("read.sav"), configPath = SaveFolderPath("cfg.sav");
  const bool marksSaved = m_ReadChecker.Save(marksPath);
  if (!marksSaved) DebugLog("CConfigData::Save() 保存に失敗[%s]", VostReadablePath(marksPath).c_str());
  const bool configSaved = archive.Save(configPath);
  if (!configSaved) DebugLog("CConfigData::Save() 保存に失敗[%s]", VostReadablePath(configPath).c_str());
  return marksSaved && configSaved;
}

bool CConfigData::Reload() {
  CConfigData fresh;
  if (!fresh.Load()) return false;
  Assign(fresh);
  m_ReadChecker.Load(SaveFolderPath("read.sav"));
  return true;
}

void CConfigData::Serialize(IArchive* archive) {
  SerializeArray(archive, ConfigData);
  SerializeArray(archive, GlobalData);
  SerializeStrings(archive, GlobalString);
  SerializeArray(archive, CgViewFlag);
  SerializeArray(archive, ExtraData);
  SerializeArray(archive, SoundViewFlag);
}

void CConfigData::Assign(const CConfigData& other) {
  if (&other == this) return;
  ConfigData = other.ConfigData;
  GlobalData = other.GlobalData;
  GlobalString = other.GlobalString;
  CgViewFlag = other.CgViewFlag;
  ExtraData = other.ExtraData;
  SoundViewFlag = other.SoundViewFlag;
}

void CConfigData::AddNotifyUpdateConfig(INotifyUpdateConfig* listener) {
  if (std::find(m_NotifyList.begin(), m_NotifyList.end(), listener) == m_NotifyList.end())
    m_NotifyList.push_back(listener);
}

void CConfigData::RemoveNotifyUpdateConfig(INotifyUpdateConfig* listener) {
  auto found = std::find(m_NotifyList.begin(), m_NotifyList.end(), listener);
  if (found != m_NotifyList.end()) m_NotifyList.erase(found);
}

void CConfigData::NotifyUpdateConfig() {
  for (INotifyUpdateConfig* listener : m_NotifyList) listener->OnUpdateConfig(this);
}

void CConfigData::SetScreenSize() {
  for (const ScreenSize& size : kScreenSizes) {
    if (size.windowType != ConfigData[CONFIG_WINDOW_TYPE]) continue;
    m_ScreenWidth = size.width;
    m_ScreenHeight = size.height;
  }
  m_FPS = Base::AppFrame::CInitializerScript::GetInt("FPS");
}

// Bit 0: the first content archive and the loose file "check"; bit 3: the second content
// archive, which switches CONFIG_EXTRA_CONTENT on the first time it is seen.
void CConfigData::_CheckContentFiles() {
  using Base::File::CZipArchiveFile;
  int flags = 0;
  if (CZipArchiveFile::IsEntryExist("sys_3\\sc\\a101_100.bmp") && Base::File::IsFileExist("check")) flags |= CONTENT_GLASSES;
  if (CZipArchiveFile::IsEntryExist("sys_4\\obj\\o000_000.bmp")) flags |= CONTENT_EXTRA;
  GlobalData[GLOBAL_CONTENT_FLAGS] = flags;
  if (!(flags & CONTENT_EXTRA)) {
    GlobalData[GLOBAL_SECOND_CONTENT_SEEN] = 0;
  } else if (GlobalData[GLOBAL_SECOND_CONTENT_SEEN] == 0) {
    ConfigData[CONFIG_EXTRA_CONTENT] = 1;
    GlobalData[GLOBAL_SECOND_CONTENT_SEEN] = 1;
  }
}

}  // namespace VostGameSDK4th::GameLibrary
