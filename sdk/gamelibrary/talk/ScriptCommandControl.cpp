/*
 * Runs a compiled talk script command by command. Load reads and checks the whole file and builds
 * a sorted id table, but leaves each record as bytes until _At first needs it. Seek, _Find and
 * Execute turn an id into an index through that table, and `m_Position` keeps the index of the
 * current record between calls. Execute gets a translator for the current record from the factory,
 * and the translator's answer decides whether to stay, follow nextId or take the position the
 * command set.
 */
#include "sdk/gamelibrary/talk/ScriptCommandControl.h"

#include <algorithm>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/File.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

// Larger than any record count, so the position stays at the end when _Append adds records.
constexpr size_t kEnd = SIZE_MAX;

// One above the largest id (counted as at least 2); at 0xFFFFFFFF lowered past the ids in use,
// never below 1; 0 once the ids have run out.
template <typename Carried>
uint32_t FreshId(uint32_t largest, Carried carried) {
  // A largest id of 0 gives 3 and one of 9 gives 10; 0xFFFFFFFF wraps to 0, which stands for no
  // id.
  uint32_t candidate = std::max(largest, 2u) + 1;
  if (candidate == UINT32_MAX) {
    while (candidate > 1 && carried(candidate)) --candidate;
  }
  return candidate;
}

constexpr unsigned kReadChunk = 64 << 10;

// The file's bytes as far as they can be read, its records located chunk by chunk as they come;
// on failure, why (empty on success).
std::string ReadWholeFile(const std::string& fileName, std::unique_ptr<uint8_t[]>& bytes, size_t& size,
                          std::vector<size_t>& offsets) {
  Base::File::CFile file;
  if (file.Load(fileName) != 1) return "開けない";
  const int stored = file.GetSize();
  if (stored < 0) return "大きさを読めない";
  bytes.reset(new uint8_t[stored > 0 ? stored : 1]);
  CompiledRecordLocator locator;
  size = 0;
  while (size < static_cast<size_t>(stored)) {
    const unsigned read = file.Read(bytes.get() + size, 1, std::min<unsigned>(kReadChunk, unsigned(stored) - unsigned(size)));
    // When the file gives fewer bytes than its size promised, Finish judges by those that did
    // arrive.
    if (read == 0) break;
    size += read;
    if (!locator.Feed(bytes.get(), size, static_cast<size_t>(stored))) return locator.Refusal();
  }
  if (!locator.Finish(bytes.get(), size)) return locator.Refusal();
  offsets = std::move(locator.Offsets());
  return {};
}

}  // namespace

CScriptCommandControl::CScriptCommandControl(IScriptTranslatorFactory* factory)
    : Base::AppFrame::mediator<Base::Graphics::Graphics3D::CDirect3DDrawFrame>(nullptr),
      m_Factory(factory),
      m_Position(kEnd) {}

CScriptCommandControl::~CScriptCommandControl() { Clear(); }

void CScriptCommandControl::Clear() {
  m_Bytes.reset();
  m_Size = 0;
  std::vector<size_t>().swap(m_Offsets);
  std::vector<std::unique_ptr<ScriptCommand>>().swap(m_Commands);
  std::vector<uint32_t>().swap(m_RecordIds);
  std::vector<uint32_t>().swap(m_StoredIds);
  std::vector<IdEntry>().swap(m_Ids);
  m_LargestId = 0;
  m_Position = kEnd;
  m_FileName.clear();
  m_LoadRefusal.clear();
}

bool CScriptCommandControl::Load(const std::string& fileName) {
  Clear();
  std::string refusal = ReadWholeFile(fileName, m_Bytes, m_Size, m_Offsets);
  if (!refusal.empty()) {
    Clear();
    // Set after Clear, which empties this field too.
    m_LoadRefusal = std::move(refusal);
    return false;
  }
  m_RecordIds.reserve(m_Offsets.size());
  for (size_t offset : m_Offsets) m_RecordIds.push_back(CompiledRecordId(m_Bytes.get(), offset));
  // Copied before _IndexLoaded puts fresh ids into `m_RecordIds`, because links are checked
  // against what the file stored.
  m_StoredIds = m_RecordIds;
  if (!std::is_sorted(m_StoredIds.begin(), m_StoredIds.end())) std::sort(m_StoredIds.begin(), m_StoredIds.end());
  m_Commands.resize(m_Offsets.size());
  _IndexLoaded();
  // Without a record of id 1 the position is at the end, and the load still succeeds.
  Seek(1);
  m_FileName = fileName;
  return true;
}

// Only loaded records can be null here, and they come first, so `index` is valid in `m_Offsets`
// too. Each record sits behind its own pointer, so a reference to it stays good when `m_Commands`
// grows, but not past Clear or Load.
ScriptCommand& CScriptCommandControl::_At(size_t index) {
  std::unique_ptr<ScriptCommand>& command = m_Commands[index];
  if (!command) {
    command = std::make_unique<ScriptCommand>();
    ReadCompiledRecord(m_Bytes.get(), m_Size, m_Offsets[index], *command);
    command->id = m_RecordIds[index];
    _ResolveLinks(*command);
  }
  return *command;
}

void CScriptCommandControl::_ResolveLinks(ScriptCommand& command) const {
  // With stored ids 1 and 0 the second record gets the fresh id 3, yet a link to 3 becomes 0,
  // since the file itself held no such id. Appending leaves `m_StoredIds` alone, so it makes no
  // difference when a record is first read.
  auto resolve = [&](uint32_t& link) {
    if (link != 0 && !std::binary_search(m_StoredIds.begin(), m_StoredIds.end(), link)) link = 0;
  };
  resolve(command.nextId);
  for (uint32_t& branch : command.branchIds) resolve(branch);
}

std::vector<CScriptCommandControl::IdEntry>::iterator CScriptCommandControl::_Lookup(uint32_t id) {
  const auto found = std::lower_bound(m_Ids.begin(), m_Ids.end(), id, [](const IdEntry& e, uint32_t v) { return e.id < v; });
  return found != m_Ids.end() && found->id == id ? found : m_Ids.end();
}

// `m_Commands` and `m_RecordIds` must already hold the index. A duplicate id stays on its record,
// but lookups go on giving the earlier one.
void CScriptCommandControl::_Index(size_t index) {
  uint32_t& id = m_RecordIds[index];
  if (id == 0) id = static_cast<uint32_t>(_NewId());
  if (m_Commands[index]) m_Commands[index]->id = id;
  if (id == 0) return;  // the ids ran out: the record stays without one
  m_LargestId = std::max(m_LargestId, id);
  const auto at = std::lower_bound(m_Ids.begin(), m_Ids.end(), id, [](const IdEntry& e, uint32_t v) { return e.id < v; });
  // An id already filed belongs to an earlier record.
  if (at == m_Ids.end() || at->id != id) m_Ids.insert(at, {id, static_cast<uint32_t>(index)});
}

void CScriptCommandControl::_IndexLoaded() {
  m_Ids.reserve(m_RecordIds.size());
  for (size_t i = 0; i < m_RecordIds.size(); ++i) {
    uint32_t& id = m_RecordIds[i];
    // Stored ids 1, 0, 3 become 1, 3, 3: the second record sees only the 1 before it, and then
    // owns id 3 as the first in file order.
    if (id == 0) {
      // As if the records were appended one by one: only those before this one count.
      id = FreshId(m_LargestId, [&](uint32_t candidate) {
        return std::find(m_RecordIds.begin(), m_RecordIds.begin() + i, candidate) != m_RecordIds.begin() + i;
      });
    }
    m_LargestId = std::max(m_LargestId, id);
    if (id != 0) m_Ids.push_back({id, static_cast<uint32_t>(i)});
  }
  // Sorted by id; of equal ids the first in file order stays.
  auto byId = [](const IdEntry& a, const IdEntry& b) { return a.id < b.id; };
  if (!std::is_sorted(m_Ids.begin(), m_Ids.end(), byId)) std::stable_sort(m_Ids.begin(), m_Ids.end(), byId);
  m_Ids.erase(std::unique(m_Ids.begin(), m_Ids.end(), [](const IdEntry& a, const IdEntry& b) { return a.id == b.id; }),
              m_Ids.end());
}

// Links are kept as given, unlike those of loaded records; one that leads to no record ends the
// script when followed.
int CScriptCommandControl::_Append(const ScriptCommand& command) {
  m_Commands.push_back(std::make_unique<ScriptCommand>(command));
  m_RecordIds.push_back(command.id);
  _Index(m_Commands.size() - 1);
  return static_cast<int>(m_RecordIds.back());
}

// Reserves nothing: until a record is filed, a second call gives the same number.
int CScriptCommandControl::_NewId() {
  return static_cast<int>(FreshId(m_LargestId, [this](uint32_t candidate) { return _Lookup(candidate) != m_Ids.end(); }));
}

uint32_t CScriptCommandControl::_IdAt(size_t index) {
  if (m_RecordIds[index] == 0) _Index(index);
  return m_RecordIds[index];
}

ScriptCommand* CScriptCommandControl::_Find(int id) {
  const auto found = id != 0 ? _Lookup(static_cast<uint32_t>(id)) : m_Ids.end();
  return found != m_Ids.end() ? &_At(found->index) : nullptr;
}

ScriptCommand* CScriptCommandControl::Seek(int id) {
  const auto found = id != 0 ? _Lookup(static_cast<uint32_t>(id)) : m_Ids.end();
  m_Position = found != m_Ids.end() ? found->index : kEnd;
  return GetCurrent();
}

ScriptCommand* CScriptCommandControl::GetCurrent() { return _IsAtEnd() ? nullptr : &_At(m_Position); }

int CScriptCommandControl::GetCurrentId() { return _IsAtEnd() ? 0 : static_cast<int>(_IdAt(m_Position)); }

// Having no owner counts as a device that is not lost.
bool CScriptCommandControl::_IsDeviceLost() { return GetOwner() && GetOwner()->IsDeviceLost(); }

// False comes only from the first test, so the call that reaches the end still gives true and the
// next one false. A translator may move the position while it runs, so the position is looked at
// again after each command.
bool CScriptCommandControl::Execute(int& currentId) {
  if (!m_Factory || m_Commands.empty() || _IsAtEnd()) return false;
  for (int commands = 1;; ++commands) {
    if (_IsAtEnd()) return true;
    int result = kScriptContinue;  // the start record is passed without running it
    if (_IdAt(m_Position) != 1) {
      ScriptCommand& command = _At(m_Position);
      IScriptTranslator* translator = m_Factory->Create(command.code);
      // `result` is still kScriptContinue here, so a code without a translator is logged and
      // passed over.
      if (!translator) {
        DebugLog("CScriptCommandControl::Execute() IScriptTranslatorFactory::Create()に失敗");
      } else {
        result = translator->Execute(command);
        // The same command runs again once the device is back.
        if (_IsDeviceLost()) return true;
        m_Factory->Release(translator);
      }
      // Read before the move below: when record 5 links to 6 and yields, `currentId` is 5 while
      // the position is at 6. After a jump it is the id of the target.
      currentId = GetCurrentId();
    }
    if (result != kScriptJumped) {
      if (result != kScriptYield && result != kScriptContinue) return true;  // not finished
      // The command may itself have moved the position to the end, where _At has no record to
      // give.
      if (_IsAtEnd()) return true;
      _IdAt(m_Position);
      // Id 0 is never filed, so a nextId of 0 finds nothing and ends the script, as an unknown id
      // does.
      const auto next = _Lookup(_At(m_Position).nextId);
      if (next == m_Ids.end()) {
        m_Position = kEnd;
        return true;
      }
      m_Position = next->index;
      if (result == kScriptYield) return true;
    }
    // Jumps pass here too, so commands that loop without a yield cannot hold the caller forever;
    // the position is kept for the next call.
    if (commands >= kMaxCommandsPerCall) {
      DebugLog("CScriptCommandControl::Execute() %dコマンド続けて実行したため中断", kMaxCommandsPerCall);
      return true;
    }
  }
}

}  // namespace VostGameSDK4th::GameLibrary
