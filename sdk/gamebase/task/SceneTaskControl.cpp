#include "sdk/gamebase/task/SceneTaskControl.h"

#include <algorithm>

namespace VostGameSDK4th::GameBase {

namespace {
// Spare ids lie far above every scene kind in use, so they never take a kind's own id.
constexpr int32_t kFirstSpareId = 0x40000000;
}  // namespace

CSceneTaskControl::CSceneTaskControl()
    : m_SceneFactory(nullptr),
      m_HasCurrent(false),
      m_CurrentKind(0),
      m_CurrentId(0),
      m_TransQueued(false),
      m_PictureList(nullptr),
      m_WaitingForPictures(false),
      m_WaitStart(0) {}

CSceneTaskControl::~CSceneTaskControl() { m_TaskControl.Clear(); }

// While the queued changes wait for their pictures the current scene goes on as before.
void CSceneTaskControl::Update() {
  if (_PicturesReady()) _ExecuteCommand();
  m_TaskControl.Update();
}

bool CSceneTaskControl::_PicturesReady() {
  if (!m_WaitingForPictures || GetTickCount() - m_WaitStart >= kPictureWaitMilliseconds) return true;
  return m_Prefetch.MakeShared(kPictureMakingMicroseconds);
}

// The scene made by a jump, call or push is the last kind's.
void CSceneTaskControl::_Queue(SceneOp op, std::vector<int32_t> kinds) {
  if (!kinds.empty() && op != kScenePop) _Prefetch(kinds.back());
  m_Commands.push_back(SCENE_COMMAND{op, std::move(kinds), 0, 0});
}

void CSceneTaskControl::_Prefetch(int32_t kind) {
  if (!m_PictureList) return;
  const std::vector<std::string> pictures = m_PictureList->GetScenePictures(kind);
  if (pictures.empty()) return;
  m_Prefetch.Add(pictures);
  if (m_WaitingForPictures) return;
  m_WaitingForPictures = true;
  m_WaitStart = GetTickCount();
}

void CSceneTaskControl::JumpScene(int32_t kind) { _Queue(kSceneJump, {kind}); }
void CSceneTaskControl::CallScene(int32_t kind) { _Queue(kSceneCall, {kind}); }
void CSceneTaskControl::PushScene(int32_t kind) { _Queue(kScenePush, {kind}); }
void CSceneTaskControl::PopScene() { _Queue(kScenePop, {}); }

void CSceneTaskControl::CallSceneList(int32_t count, const int32_t* kinds) {
  _Queue(kSceneCall, std::vector<int32_t>(kinds, kinds + std::max(count, 0)));
}

bool CSceneTaskControl::SetTrans(int32_t transKind, int32_t frames) {
  m_Commands.push_back(SCENE_COMMAND{kSceneTrans, {}, transKind, frames});
  m_TransQueued = true;
  return true;
}

void CSceneTaskControl::ClearCommand() {
  m_Commands.clear();
  _StopWaiting();
}

void CSceneTaskControl::ClearSceneStack() {
  for (const SCENE_STACK& saved : m_SceneStack) {
    if (saved.suspended) m_TaskControl.KillTaskById(saved.id);
  }
  m_SceneStack.clear();
}

bool CSceneTaskControl::IsBusy() { return m_TaskControl.IsTrans() || m_TransQueued || m_WaitingForPictures; }

// Indexed and copied: a scene made here may queue more commands, which run in this pass. The
// pictures read ahead for them and not taken by their scenes are dropped afterwards. Commands that
// waited for their pictures and end with a transition leave it, and whatever the pass queues after
// it, to the next update: the frame that makes the scenes does not draw the transition's first
// picture as well.
void CSceneTaskControl::_ExecuteCommand() {
  const bool holdTrans = m_WaitingForPictures && m_Commands.size() > 1 && m_Commands.back().op == kSceneTrans;
  const size_t beforeTrans = m_Commands.size() - 1;
  size_t done = 0;
  for (; done < (holdTrans ? beforeTrans : m_Commands.size()); ++done) {
    const SCENE_COMMAND command = m_Commands[done];
    _Execute(command);
  }
  m_Commands.erase(m_Commands.begin(), m_Commands.begin() + std::ptrdiff_t(done));
  m_TransQueued = !m_Commands.empty();
  _StopWaiting();
}

void CSceneTaskControl::_StopWaiting() {
  if (!m_WaitingForPictures) return;
  m_WaitingForPictures = false;
  m_Prefetch.Drop();
}

void CSceneTaskControl::_Execute(const SCENE_COMMAND& command) {
  switch (command.op) {
    case kSceneJump:
      if (command.kinds.empty()) return;
      if (m_HasCurrent) m_TaskControl.KillTaskAtTransById(m_CurrentId);
      _MakeCurrent(command.kinds.front());
      return;
    case kSceneCall:
    case kScenePush:
      // A call or a push without a kind has nothing to make current.
      if (command.kinds.empty()) return;
      _Stack(command.kinds, command.op == kScenePush);
      _MakeCurrent(command.kinds.back());
      return;
    case kScenePop:
      _Pop();
      return;
    case kSceneTrans:
      m_TaskControl.StartTrans(command.transKind, command.transFrames);
      return;
  }
}

void CSceneTaskControl::_Stack(const std::vector<int32_t>& kinds, bool keepAlive) {
  if (m_HasCurrent) {
    m_SceneStack.push_front(SCENE_STACK{m_CurrentKind, keepAlive, m_CurrentId});
    if (keepAlive) {
      m_TaskControl.SuspendTaskAtTransById(m_CurrentId);
    } else {
      m_TaskControl.KillTaskAtTransById(m_CurrentId);
    }
  }
  for (size_t i = 0; i + 1 < kinds.size(); ++i) m_SceneStack.push_front(SCENE_STACK{kinds[i], false, kinds[i]});
}

void CSceneTaskControl::_Pop() {
  if (m_HasCurrent) m_TaskControl.KillTaskAtTransById(m_CurrentId);
  if (m_SceneStack.empty()) {
    m_HasCurrent = false;
    return;
  }
  const SCENE_STACK top = m_SceneStack.front();
  m_SceneStack.pop_front();
  if (!top.suspended) {
    _MakeCurrent(top.kind);
    return;
  }
  m_CurrentKind = top.kind;
  m_CurrentId = top.id;
  m_HasCurrent = true;
  m_TaskControl.ResumeTaskAtTransById(top.id);
}

// The scene waits in the next layer until a transition starts; when none can be made the kind
// is current all the same.
void CSceneTaskControl::_MakeCurrent(int32_t kind) {
  m_CurrentKind = kind;
  m_CurrentId = _FreeId(kind);
  m_HasCurrent = true;
  m_TaskControl.AddNextTaskByFactory(kind, m_CurrentId, m_SceneFactory);
}

// A scene pushed over one of its own kind (a script scene's fast call of another script) would
// otherwise find its id taken and never be made.
int32_t CSceneTaskControl::_FreeId(int32_t kind) {
  if (!m_TaskControl.IsExistTaskById(kind)) return kind;
  int32_t id = kFirstSpareId;
  while (m_TaskControl.IsExistTaskById(id)) ++id;
  return id;
}

}  // namespace VostGameSDK4th::GameBase
