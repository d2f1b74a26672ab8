// A stack of scenes. A scene is a task made by the scene factory from its kind; its task id is
// the kind, unless a live scene of the same kind holds that id (a push of the kind that is
// current), when it takes a spare id of its own. Scenes never switch directly: they queue jumps, calls, pushes, pops and
// transitions, executed at the start of the control's next update on its layered task control,
// so every scene change shows when the next queued transition starts. With a picture list, a jump,
// call or push to a kind that has pictures waits (the current scene running on) until the worker
// has read them ahead and, with the prefetch's shared maker, their shared pictures are made a few a
// frame, at most kPictureWaitMilliseconds, so the new scene's loads make little or nothing; such a
// change then starts its transition one update after making its scene.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sdk/gamebase/task/TaskControlWithTrans.h"
#include "sdk/graphics3d/PicturePrefetch.h"

namespace VostGameSDK4th::GameBase {

struct SCENE_COMMAND {
  int32_t op;  // SceneOp
  std::vector<int32_t> kinds;
  int32_t transKind;
  int32_t transFrames;
};

enum SceneOp : int32_t { kSceneJump = 0, kSceneCall = 1, kScenePush = 2, kScenePop = 3, kSceneTrans = 5 };

struct SCENE_STACK {
  int32_t kind;
  // True: the scene still exists, suspended, and is resumed on return; false: it is made again.
  bool suspended;
  int32_t id;  // the task id of the scene kept alive
};

// The picture files a scene of the kind always loads, read ahead of it; empty for none.
class IScenePictureList {
 public:
  virtual std::vector<std::string> GetScenePictures(int32_t kind) = 0;
  virtual ~IScenePictureList() = default;
};

class CSceneTaskControl : public ITask {
 public:
  // How long a queued change waits for its pictures before the scene is made all the same.
  static constexpr DWORD kPictureWaitMilliseconds = 500;
  // The time an update of the wait spends making shared pictures ahead (one picture at least).
  static constexpr int64_t kPictureMakingMicroseconds = 5000;

  CSceneTaskControl();
  ~CSceneTaskControl() override;
  CSceneTaskControl(const CSceneTaskControl&) = delete;
  CSceneTaskControl& operator=(const CSceneTaskControl&) = delete;

  void Initialize() override {}
  // Executes the queued commands, then runs the scenes.
  void Update() override;
  void Draw() override { m_TaskControl.Draw(); }
  void Restore() override { m_TaskControl.Restore(); }
  void Suspend() override { m_TaskControl.Suspend(); }
  void Resume() override { m_TaskControl.Resume(); }
  void Finalize() override {}
  void DrawCapture() override { m_TaskControl.DrawCapture(); }

  virtual bool SetMotionBlur(int32_t alpha) { return m_TaskControl.SetMotionBlur(alpha); }
  virtual void FadeMotionBlur(int32_t frames) { m_TaskControl.FadeMotionBlur(frames); }
  virtual void StopMotionBlur() { m_TaskControl.StopMotionBlur(); }
  virtual bool IsMotionBlur() { return m_TaskControl.IsMotionBlur(); }

  // The current scene leaves; a scene of the kind becomes current.
  void JumpScene(int32_t kind);
  // As a jump, with the current scene's kind kept on the stack: it is made again on return.
  void CallScene(int32_t kind);
  // As a call of the last kind, with the ones before it put on the stack from the bottom up.
  void CallSceneList(int32_t count, const int32_t* kinds);
  // As a call, with the current scene kept alive, suspended from the end of the transition.
  void PushScene(int32_t kind);
  // The current scene leaves; the top of the stack becomes current again.
  void PopScene();
  // The transition that shows the queued changes; always true.
  bool SetTrans(int32_t transKind, int32_t frames);
  void ClearCommand();
  // Kills the scenes the stack keeps alive and forgets the stack.
  void ClearSceneStack();
  // A transition runs or one is queued, or a change waits for its pictures: scenes hold back their
  // input and scene changes.
  bool IsBusy();
  // The kind of the current scene; INVALID_TASK_ID while there is none.
  int32_t GetCurrentKind() const { return m_HasCurrent ? m_CurrentKind : INVALID_TASK_ID; }
  // The current scene's task; null while there is none or it could not be made.
  ITask* GetCurrentScene() { return m_HasCurrent ? m_TaskControl.GetTask(m_CurrentId) : nullptr; }

  // Set by the owner before the first command, with the transition factory of the task control.
  void SetSceneFactory(ITaskFactory* factory) { m_SceneFactory = factory; }
  CTaskControlWithTrans& GetTaskControl() { return m_TaskControl; }
  // Set by the owner to read the pictures of the scenes it changes to ahead; none by default.
  void SetScenePictureList(IScenePictureList* list) { m_PictureList = list; }
  Base::Graphics::Graphics3D::CPicturePrefetch& GetPicturePrefetch() { return m_Prefetch; }

 private:
  void _ExecuteCommand();
  void _Execute(const SCENE_COMMAND& command);
  // Call and push: the current scene onto the stack, then all kinds but the last.
  void _Stack(const std::vector<int32_t>& kinds, bool keepAlive);
  void _Pop();
  void _MakeCurrent(int32_t kind);
  // The kind when no visible scene holds it as its id, else the first free spare id.
  int32_t _FreeId(int32_t kind);
  void _Queue(SceneOp op, std::vector<int32_t> kinds);
  // The kind's pictures read ahead of the change that makes it.
  void _Prefetch(int32_t kind);
  // No change waits for its pictures any more: read and made, or waited for long enough.
  bool _PicturesReady();
  // Drops what was read ahead for the changes just made or cleared.
  void _StopWaiting();

  ITaskFactory* m_SceneFactory;
  CTaskControlWithTrans m_TaskControl;
  std::vector<SCENE_COMMAND> m_Commands;
  std::deque<SCENE_STACK> m_SceneStack;  // the front is the top
  bool m_HasCurrent;
  int32_t m_CurrentKind;
  int32_t m_CurrentId;
  bool m_TransQueued;
  IScenePictureList* m_PictureList;
  Base::Graphics::Graphics3D::CPicturePrefetch m_Prefetch;
  bool m_WaitingForPictures;
  DWORD m_WaitStart;  // GetTickCount when the first change began to wait
};

}  // namespace VostGameSDK4th::GameBase
