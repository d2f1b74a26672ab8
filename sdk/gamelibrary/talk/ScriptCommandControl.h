// Loads one compiled talk script, owns its records, holds the current position and runs
// commands one after another through the translator factory until one of them yields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/base/app/GameAppBase.h"
#include "sdk/gamelibrary/talk/ScriptCommand.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
class CDirect3DDrawFrame;
}

namespace VostGameSDK4th::GameLibrary {

// A loaded file is kept as its bytes, checked whole; a record becomes a ScriptCommand when it is
// first asked for, with its links resolved as the load would have left them. The draw frame (the mediator's owner) is set by the talk manager after construction; a
// command that leaves the device lost ends the call before the position moves.
class CScriptCommandControl : public Base::AppFrame::mediator<Base::Graphics::Graphics3D::CDirect3DDrawFrame> {
 public:
  // A call that has run this many commands without a yield ends after the last one; the next
  // call goes on from there.
  static constexpr int kMaxCommandsPerCall = 65536;

  explicit CScriptCommandControl(IScriptTranslatorFactory* factory);
  CScriptCommandControl(const CScriptCommandControl&) = delete;
  CScriptCommandControl& operator=(const CScriptCommandControl&) = delete;
  ~CScriptCommandControl();

  // Replaces the loaded script; false (and nothing loaded) when the file cannot be opened, its
  // magic differs, or a count or a length runs past its end.
  bool Load(const std::string& fileName);
  // Why the last Load failed (what was wrong, and where), for the log; empty after a success.
  const std::string& GetLoadRefusal() const { return m_LoadRefusal; }
  // Runs from the position; false when there is nothing to run. `currentId` receives the id of
  // the record current after each command created.
  bool Execute(int& currentId);
  // Makes the first record with that id current; null, and the position at the end, when no
  // record has it.
  ScriptCommand* Seek(int id);
  ScriptCommand* _Find(int id);
  ScriptCommand* GetCurrent();
  // 0 at the end; a current record with id 0 is given a fresh id first.
  int GetCurrentId();
  const std::string& GetFileName() const { return m_FileName; }
  // Destroys every record; the position moves to the end and the file name is emptied.
  void Clear();
  // Adds a copy (a fresh id when its id is 0) and returns the copy's id.
  int _Append(const ScriptCommand& command);
  int _NewId();

  size_t GetCommandCount() const { return m_Commands.size(); }

 private:
  struct IdEntry {
    uint32_t id;
    uint32_t index;
  };

  // Files the record at `index` under its id (a fresh one when 0).
  void _Index(size_t index);
  // Gives fresh ids in file order and files every record at once.
  void _IndexLoaded();
  // The record at `index`, read from the file's bytes on first use.
  ScriptCommand& _At(size_t index);
  // The entry of the first record with the id, or the end.
  std::vector<IdEntry>::iterator _Lookup(uint32_t id);
  uint32_t _IdAt(size_t index);
  bool _IsAtEnd() const { return m_Position >= m_Commands.size(); }
  // Links to none of the ids stored in the file become 0.
  void _ResolveLinks(ScriptCommand& command) const;
  bool _IsDeviceLost();

  IScriptTranslatorFactory* m_Factory;
  // The loaded file, and where each of its records starts.
  std::unique_ptr<uint8_t[]> m_Bytes;
  size_t m_Size = 0;
  std::vector<size_t> m_Offsets;
  // One per record (loaded ones first); null until the record is first asked for.
  std::vector<std::unique_ptr<ScriptCommand>> m_Commands;
  // Every record's id, fresh ones included.
  std::vector<uint32_t> m_RecordIds;
  // The ids as the file stores them, sorted.
  std::vector<uint32_t> m_StoredIds;
  // Each id's first record in file order, sorted by id.
  std::vector<IdEntry> m_Ids;
  uint32_t m_LargestId = 0;
  size_t m_Position = 0;  // m_Commands.size(): the end
  std::string m_FileName;
  std::string m_LoadRefusal;
};

}  // namespace VostGameSDK4th::GameLibrary
