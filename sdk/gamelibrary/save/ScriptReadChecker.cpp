#include "sdk/gamelibrary/save/ScriptReadChecker.h"

#include <algorithm>

#include "sdk/base/util/PathUtil.h"
#include "sdk/gamelibrary/save/SaveRecord.h"

namespace VostGameSDK4th::GameLibrary {

namespace {

constexpr uint32_t kLastId = 0xFFFFFFFF;
// A script record stores at least its name's length and its range count.
constexpr uint32_t kScriptFixedBytes = 8;
constexpr uint32_t kRangeBytes = 8;

// Ranges join only where the ids really touch: never across the wrap from 0xFFFFFFFF to 0,
// which would leave an inverted range that matches nothing and swallows its neighbour.
bool EndsJustBefore(const READ_RANGE& range, uint32_t id) { return range.last != kLastId && range.last + 1 == id; }
bool StartsJustAfter(const READ_RANGE& range, uint32_t id) { return range.first != 0 && range.first - 1 == id; }

}  // namespace

CScriptReadChecker::~CScriptReadChecker() { Clear(); }

CScriptReadChecker::SCRIPT_READ_INFO* CScriptReadChecker::_Find(const std::string& script) {
  const std::string key = ToSlashPath(script);
  for (SCRIPT_READ_INFO& info : m_Scripts)
    if (info.key == key) return &info;
  return nullptr;
}

// Extends the first range the id touches and joins it with a range it then meets.
void CScriptReadChecker::SetRead(const std::string& script, uint32_t id) {
  SCRIPT_READ_INFO* info = _Find(script);
  if (!info) info = &m_Scripts.emplace_back(SCRIPT_READ_INFO{script, ToSlashPath(script), {}});
  std::vector<READ_RANGE>& ranges = info->ranges;
  for (size_t i = 0; i < ranges.size(); ++i) {
    READ_RANGE& range = ranges[i];
    if (range.first <= id && id <= range.last) return;
    if (StartsJustAfter(range, id)) {
      range.first = id;
      auto joined = std::find_if(ranges.begin(), ranges.end(), [&](const READ_RANGE& other) {
        return &other != &range && (other.last == range.first || EndsJustBefore(other, range.first));
      });
      if (joined != ranges.end()) {
        joined->last = range.last;
        ranges.erase(ranges.begin() + i);
      }
      return;
    }
    if (EndsJustBefore(range, id)) {
      range.last = id;
      auto joined = std::find_if(ranges.begin(), ranges.end(), [&](const READ_RANGE& other) {
        return &other != &range && (other.first == range.last || StartsJustAfter(other, range.last));
      });
      if (joined != ranges.end()) {
        joined->first = range.first;
        ranges.erase(ranges.begin() + i);
      }
      return;
    }
  }
  ranges.push_back({id, id});
}

bool CScriptReadChecker::IsRead(const std::string& script, uint32_t id) {
  const SCRIPT_READ_INFO* info = _Find(script);
  return info && std::any_of(info->ranges.begin(), info->ranges.end(),
                             [id](const READ_RANGE& range) { return range.first <= id && id <= range.last; });
}

void CScriptReadChecker::Clear() { m_Scripts.clear(); }

bool CScriptReadChecker::Load(const std::string& path) {
  Clear();
  Base::File::CArchive archive(false);
  if (!archive.LoadSaved(path)) return false;
  Serialize(&archive);
  return true;
}

bool CScriptReadChecker::Save(const std::string& path) {
  Base::File::CArchive archive(true);
  Serialize(&archive);
  return archive.Save(path);
}

void CScriptReadChecker::Serialize(IArchive* archive) {
  SerializeList(archive, m_Scripts, kScriptFixedBytes, [](IArchive* a, SCRIPT_READ_INFO& info) {
    a->SerializeString(info.name);
    if (a->IsLoading()) info.key = ToSlashPath(info.name);
    SerializeList(a, info.ranges, kRangeBytes,
                  [](IArchive* b, READ_RANGE& range) { b->SerializeUInt(range.first).SerializeUInt(range.last); });
    // An inverted range from a damaged file holds no id, and marking beside it would extend
    // it without making the id read: it is dropped.
    if (a->IsLoading())
      std::erase_if(info.ranges, [](const READ_RANGE& range) { return range.first > range.last; });
  });
}

}  // namespace VostGameSDK4th::GameLibrary
