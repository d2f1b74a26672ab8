// The four list files of the configuration and the lookups over their tables.
#include <algorithm>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/ScriptReader.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/gamelibrary/save/ConfigData.h"

namespace VostGameSDK4th::GameLibrary {

using Base::File::CScriptReader;

// A CG record collects its variant lines up to "##"; a variant line counts only when its first
// token reads as 0, and a variant whose id lies outside the CG flags is dropped. Records
// without variants, and one left open at the end, add nothing. A record of a category past the
// CG flags' count is dropped too: the galleries step through every category up to the largest.
void CConfigData::_LoadCgViewList() {
  CScriptReader reader;
  if (!reader.Load("cfg\\cg_view2.ini")) return;
  std::string t[10];
  while (reader.ReadLine(t, 10)) {
    if (t[0] != "#p") continue;
    CG_VIEW_DATA record{StringToInt(t[1]), t[2], t[3], t[4], t[5], {}};
    bool closed = false;
    while (!closed && reader.ReadLine(t, 4)) {
      closed = t[0] == "##";
      if (closed || StringToInt(t[0]) != 0) continue;
      const int id = StringToInt(t[1]);
      if (id < 0 || id >= kCgFlagCount) {
        DebugLog("CConfigData::_LoadCgViewList() CG番号が範囲外のため無視[%d][%s]", id, t[2].c_str());
        continue;
      }
      record.variants.push_back({id, t[2], t[3]});
    }
    if (!closed || record.variants.empty()) continue;
    if (record.page >= kCgFlagCount) {
      DebugLog("CConfigData::_LoadCgViewList() ページ番号が範囲外のため無視[%d][%s]", record.page, record.thumbnail.c_str());
      continue;
    }
    m_CgView.push_back(std::move(record));
  }
}

void CConfigData::_LoadPlayViewList() {
  CScriptReader reader;
  if (!reader.Load("cfg\\play_view_room.ini")) return;
  std::string t[10];
  while (reader.ReadLine(t, 10))
    if (t[0] == "#p") m_PlayView.push_back({static_cast<int32_t>(m_PlayView.size()), StringToInt(t[1]), t[2], t[3]});
}

// One record a line; a record past the music flags is dropped.
void CConfigData::_LoadSoundViewList() {
  CScriptReader reader;
  if (!reader.Load("cfg\\sound_view.ini")) return;
  std::string t[15];
  while (reader.ReadLine(t, 15)) {
    if (m_SoundView.size() >= static_cast<size_t>(kSoundFlagCount)) {
      DebugLog("CConfigData::_LoadSoundViewList() 登録数が上限(%d)を超えたため無視[%s]", kSoundFlagCount, t[0].c_str());
      continue;
    }
    SOUND_VIEW_DATA record{t[0], t[1], t[2], StringToInt(t[3]), StringToInt(t[4]), {}};
    for (int cell = 0; cell < 5; ++cell)
      for (int axis = 0; axis < 2; ++axis) record.cells[cell][axis] = StringToInt(t[5 + cell * 2 + axis]);
    m_SoundView.push_back(std::move(record));
  }
}

// A type collects one prefix a line up to "##" or the end of the file.
void CConfigData::_LoadVoiceTypeList() {
  CScriptReader reader;
  if (!reader.Load("cfg\\voice_type.ini")) return;
  std::string t[2];
  while (reader.ReadLine(t, 2)) {
    if (t[0] != "#type") continue;
    VOICE_TYPE_DATA type{StringToInt(t[1]), {}};
    while (reader.ReadLine(t, 1) && t[0] != "##") type.prefixes.push_back(t[0]);
    m_VoiceType.push_back(std::move(type));
  }
}

int CConfigData::GetCgViewPageCount() const {
  int largest = 0;
  for (const CG_VIEW_DATA& record : m_CgView) largest = std::max(largest, record.page);
  return largest + 1;
}

int CConfigData::GetCgViewCount(int page) const {
  return static_cast<int>(std::count_if(m_CgView.begin(), m_CgView.end(), [page](const CG_VIEW_DATA& r) { return r.page == page; }));
}

const CG_VIEW_DATA* CConfigData::GetCgViewRecord(int page, int n) const {
  for (const CG_VIEW_DATA& record : m_CgView)
    if (record.page == page && n-- == 0) return &record;
  return nullptr;
}

void CConfigData::SetCgViewed(const std::string& image) {
  for (const CG_VIEW_DATA& record : m_CgView)
    for (const CG_VIEW_VARIANT& variant : record.variants)
      if ((variant.alias.empty() ? variant.image : variant.alias) == image) CgViewFlag[variant.id] = 1;
}

int CConfigData::GetPlayViewCount(int room) const {
  return static_cast<int>(std::count_if(m_PlayView.begin(), m_PlayView.end(), [room](const PLAY_VIEW_ROOM_DATA& r) { return r.room == room; }));
}

std::string CConfigData::GetSoundViewFile(int i) const {
  return i >= 0 && static_cast<size_t>(i) < m_SoundView.size() ? m_SoundView[i].file : std::string();
}

std::string CConfigData::GetSoundViewTitle(int i) const {
  return i >= 0 && static_cast<size_t>(i) < m_SoundView.size() ? m_SoundView[i].title : std::string();
}

void CConfigData::SetSoundViewed(const std::string& file) {
  for (size_t i = 0; i < m_SoundView.size(); ++i)
    if (m_SoundView[i].file == file) SoundViewFlag[i] = 1;
}

bool CConfigData::IsNoSoundViewed() const {
  return std::all_of(SoundViewFlag.begin(), SoundViewFlag.begin() + m_SoundView.size(), [](int32_t flag) { return flag == 0; });
}

int CConfigData::GetVoiceType(const std::string& voiceFile) const {
  std::string folder, name;
  SplitDirectoryAndName(voiceFile, folder, name);
  const VOICE_TYPE_DATA* found = nullptr;
  size_t longest = 0;
  for (const VOICE_TYPE_DATA& type : m_VoiceType)
    for (const std::string& prefix : type.prefixes)
      if ((!found || prefix.size() > longest) && name.compare(0, prefix.size(), prefix) == 0) {
        found = &type;
        longest = prefix.size();
      }
  return found ? found->type : -1;
}

}  // namespace VostGameSDK4th::GameLibrary
