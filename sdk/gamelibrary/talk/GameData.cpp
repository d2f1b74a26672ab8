/*
 * Clears, copies and stores the state block of one save slot. Save and Load both go through
 * Serialize, where the archive's direction decides whether fields are written or read, so one
 * field order serves both. LoadHeading repeats the start of that order by hand and stops after the
 * system ints, so the two must change together. Copies go through Assign, which passes the talk
 * state to the block's own TalkManagerData instead of sharing the pointer.
 */
#include "sdk/gamelibrary/talk/GameData.h"

#include <algorithm>

#include "sdk/base/file/Archive.h"
#include "sdk/base/util/StringUtil.h"

namespace VostGameSDK4th::GameLibrary {

// The members start cleared.
CGameData::CGameData() : m_pTalk(std::make_unique<TalkManagerData>()) {}

CGameData::~CGameData() = default;

// Assign calls into `m_pTalk`, so that object must exist first; the vectors already have their
// sizes from the member initializers.
CGameData::CGameData(const CGameData& other) : m_pTalk(std::make_unique<TalkManagerData>()) { Assign(other); }

CGameData& CGameData::operator=(const CGameData& other) {
  Assign(other);
  return *this;
}

void CGameData::Clear() {
  m_Saved = false;
  m_Comment.clear();
  for (std::string& s : LocalSenarioString) s.clear();
  for (std::string& s : LocalSystemString) s.clear();
  // Filling in place keeps the fixed sizes; Save writes through a raw pointer and counts on at
  // least six system ints.
  std::fill(LocalSenarioData.begin(), LocalSenarioData.end(), 0);
  std::fill(LocalSystemData.begin(), LocalSystemData.end(), 0);
  m_pTalk->Clear();
  m_SceneStack.clear();
}

void CGameData::Assign(const CGameData& other) {
  if (&other == this) return;
  m_Saved = other.m_Saved;
  m_Comment = other.m_Comment;
  LocalSenarioString = other.LocalSenarioString;
  LocalSystemString = other.LocalSystemString;
  LocalSenarioData = other.LocalSenarioData;
  LocalSystemData = other.LocalSystemData;
  m_pTalk->Assign(*other.m_pTalk);
  m_SceneStack = other.m_SceneStack;
}

bool CGameData::Load(const std::string& path) {
  Base::File::CArchive archive(false);
  if (!archive.LoadSaved(path)) {
    Clear();
    return false;
  }
  Serialize(&archive);
  return true;
}

// The fields before the system ints are read in the order `Serialize` stores them; the strings
// between go through one scratch string.
GameDataHeading CGameData::LoadHeading(const std::string& path, size_t systemInts) {
  GameDataHeading heading;
  // Zeros are what a cleared block holds, so the early return on failure has nothing more to set.
  // The caller must ask for at least 6 ints to get the whole save time.
  heading.systemInts.assign(systemInts, 0);
  Base::File::CArchive archive(false);
  if (!archive.LoadSaved(path)) return heading;
  archive.SerializeBool(heading.saved).SerializeString(heading.comment);
  std::string skipped;
  for (int i = 0; i < kScenarioStringCount + kSystemStringCount; ++i) archive.SerializeString(skipped);
  SerializeArray(&archive, heading.systemInts);
  return heading;
}

// The archive creates the missing folders of the path.
bool CGameData::Save(const std::string& path, bool stampTime) {
  // The flag and the time are set before Serialize so that they go into the file.
  m_Saved = true;
  if (stampTime) {
    int32_t* time = LocalSystemData.data() + kSaveTimeFirst;
    GetToday(time[0], time[1], time[2], time[3], time[4], time[5]);
  }
  Base::File::CArchive archive(true);
  Serialize(&archive);
  return archive.Save(path);
}

// The system ints are stored before the scenario ints.
void CGameData::Serialize(IArchive* archive) {
  archive->SerializeBool(m_Saved).SerializeString(m_Comment);
  SerializeStrings(archive, LocalSenarioString);
  SerializeStrings(archive, LocalSystemString);
  SerializeArray(archive, LocalSystemData);
  SerializeArray(archive, LocalSenarioData);
  archive->SerializeObject(m_pTalk.get());
  SerializeList(archive, m_SceneStack, SceneStackEntry::kFixedBytes, [](IArchive* a, SceneStackEntry& entry) {
    a->SerializeInt(entry.kind).SerializeString(entry.scriptFile).SerializeString(entry.functionName);
  });
}

void CGameData::SetSceneStackTop(SceneStackEntry entry) {
  // A stack of A and B becomes A and the new entry; on an empty stack the pop does nothing and the
  // entry becomes the first.
  PopSceneStack();
  m_SceneStack.push_back(std::move(entry));
}

void CGameData::PushSceneStack(const SceneStackEntry& entry) { m_SceneStack.push_back(entry); }

void CGameData::PopSceneStack() {
  if (!m_SceneStack.empty()) m_SceneStack.pop_back();
}

// The pointer leads into the vector, so it is good only until the stack next changes.
SceneStackEntry* CGameData::GetSceneStackTop() { return m_SceneStack.empty() ? nullptr : &m_SceneStack.back(); }

}  // namespace VostGameSDK4th::GameLibrary
