#include "sdk/gamelibrary/talk/ScriptCommandControl.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/File.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

constexpr size_t kEnd = SIZE_MAX;

// The file's bytes as far as they can be read.
bool ReadWholeFile(const std::string& fileName, std::unique_ptr<uint8_t[]>& bytes, size_t& size) {
  Base::File::CFile file;
  if (file.Load(fileName) != 1) return false;
  const int stored = file.GetSize();
  if (stored < 0) return false;
  bytes.reset(new uint8_t[stored > 0 ? stored : 1]);
  size = stored > 0 ? file.Read(bytes.get(), 1, static_cast<unsigned>(stored)) : 0;
  return true;
}

}  // namespace

CScriptCommandControl::CScriptCommandControl(IScriptTranslatorFactory* factory)
    : Base::AppFrame::mediator<Base::Graphics::Graphics3D::CDirect3DDrawFrame>(nullptr),
      m_Factory(factory),
      m_Position(kEnd) {}

CScriptCommandControl::~CScriptCommandControl() { Clear(); }

void CScriptCommandControl::Clear() {
  std::vector<ScriptCommand>().swap(m_Commands);
  m_IndexOfId.clear();
  m_LargestId = 0;
  m_Position = kEnd;
  m_FileName.clear();
}

bool CScriptCommandControl::Load(const std::string& fileName) {
  Clear();
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  if (!ReadWholeFile(fileName, bytes, size) || !ReadCompiledScript(bytes.get(), size, m_Commands)) return false;
  std::unordered_set<uint32_t> storedIds;
  storedIds.reserve(m_Commands.size());
  for (const ScriptCommand& command : m_Commands) storedIds.insert(command.id);
  m_IndexOfId.reserve(m_Commands.size());
  for (size_t i = 0; i < m_Commands.size(); ++i) _Index(i);
  _ResolveLinks(storedIds);
  Seek(1);
  m_FileName = fileName;
  return true;
}

void CScriptCommandControl::_ResolveLinks(const std::unordered_set<uint32_t>& storedIds) {
  auto resolve = [&](uint32_t& link) {
    if (link != 0 && !storedIds.count(link)) link = 0;
  };
  for (ScriptCommand& command : m_Commands) {
    resolve(command.nextId);
    for (uint32_t& branch : command.branchIds) resolve(branch);
  }
}

void CScriptCommandControl::_Index(size_t index) {
  uint32_t& id = m_Commands[index].id;
  if (id == 0) id = static_cast<uint32_t>(_NewId());
  if (id == 0) return;  // the ids ran out: the record stays without one
  m_IndexOfId.emplace(id, static_cast<uint32_t>(index));
  m_LargestId = std::max(m_LargestId, id);
}

int CScriptCommandControl::_Append(const ScriptCommand& command) {
  m_Commands.push_back(command);
  _Index(m_Commands.size() - 1);
  return static_cast<int>(m_Commands.back().id);
}

int CScriptCommandControl::_NewId() {
  uint32_t candidate = std::max(m_LargestId, 2u) + 1;
  if (candidate == UINT32_MAX) {
    while (candidate > 1 && m_IndexOfId.count(candidate)) --candidate;
  }
  return static_cast<int>(candidate);
}

uint32_t CScriptCommandControl::_IdAt(size_t index) {
  if (m_Commands[index].id == 0) _Index(index);
  return m_Commands[index].id;
}

ScriptCommand* CScriptCommandControl::_Find(int id) {
  const auto found = id != 0 ? m_IndexOfId.find(static_cast<uint32_t>(id)) : m_IndexOfId.end();
  return found != m_IndexOfId.end() ? &m_Commands[found->second] : nullptr;
}

ScriptCommand* CScriptCommandControl::Seek(int id) {
  ScriptCommand* command = _Find(id);
  m_Position = command ? static_cast<size_t>(command - m_Commands.data()) : kEnd;
  return command;
}

ScriptCommand* CScriptCommandControl::GetCurrent() { return _IsAtEnd() ? nullptr : &m_Commands[m_Position]; }

int CScriptCommandControl::GetCurrentId() { return _IsAtEnd() ? 0 : static_cast<int>(_IdAt(m_Position)); }

bool CScriptCommandControl::_IsDeviceLost() { return GetOwner() && GetOwner()->IsDeviceLost(); }

bool CScriptCommandControl::Execute(int& currentId) {
  if (!m_Factory || m_Commands.empty() || _IsAtEnd()) return false;
  for (int commands = 1;; ++commands) {
    if (_IsAtEnd()) return true;
    int result = kScriptContinue;  // the start record is passed without running it
    if (m_Commands[m_Position].id != 1) {
      IScriptTranslator* translator = m_Factory->Create(m_Commands[m_Position].code);
      if (!translator) {
        DebugLog("CScriptCommandControl::Execute() IScriptTranslatorFactory::Create()に失敗");
      } else {
        result = translator->Execute(m_Commands[m_Position]);
        // The same command runs again once the device is back.
        if (_IsDeviceLost()) return true;
        m_Factory->Release(translator);
      }
      currentId = GetCurrentId();
    }
    if (result != kScriptJumped) {
      if (result != kScriptYield && result != kScriptContinue) return true;  // not finished
      if (_IsAtEnd()) return true;
      _IdAt(m_Position);
      const auto next = m_IndexOfId.find(m_Commands[m_Position].nextId);
      if (next == m_IndexOfId.end()) {
        m_Position = kEnd;
        return true;
      }
      m_Position = next->second;
      if (result == kScriptYield) return true;
    }
    if (commands >= kMaxCommandsPerCall) {
      DebugLog("CScriptCommandControl::Execute() %dコマンド続けて実行したため中断", kMaxCommandsPerCall);
      return true;
    }
  }
}

}  // namespace VostGameSDK4th::GameLibrary
