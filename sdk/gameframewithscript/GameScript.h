// The script interface object of a script scene: it owns the scene's Squirrel VM, binds the
// script functions to itself, and keeps every object a script makes (sprites, divided sprites,
// buttons, particle emitters, sounds) as a task of its own task control, plus the script's
// counters. Objects are known to the script by id; an id is also the drawing order (higher on top).
#pragma once

#include "sdk/base/input/Keyboard.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/task/TaskControl.h"
#include "sdk/gameframewithscript/GameScript_ButtonSpriteTask.h"
#include "sdk/gameframewithscript/GameScript_ParticleSpriteTask.h"
#include "sdk/gameframewithscript/GameScript_SoundTask.h"
#include "sdk/gameframewithscript/GameScript_SpriteTask.h"
#include "sdk/gameframewithscript/GameScript_TaskPool.h"
#include "sdk/gameframewithscript/Squirrel.h"
#include "sdk/gamelibrary/save/ConfigData.h"

#include <vector>

namespace VostGameSDK4th::GameFrameWithScript {

using GameBase::CSquirrel;

struct SCRIPT_COUNTER_ENTRY {
  int id;
  Base::Math::ICounter* counter;  // owned
};

class CGameScript : public GameBase::ITask {
 public:
  // A sound's task id is the script's id plus this, apart from the sprites below it.
  static constexpr int kSoundIdOffset = 100000;
  // The scripts' and the configuration's volumes, 0..100, against the sounds' 0..1000.
  static constexpr int kVolumeScale = 10;

  CGameScript() = default;
  ~CGameScript() override;
  CGameScript(const CGameScript&) = delete;
  CGameScript& operator=(const CGameScript&) = delete;

  void Initialize() override {}
  // The cursor pass over the buttons, the script's next step, then the tasks.
  void Update() override;
  void Draw() override { m_Tasks.Draw(); }
  void Restore() override { m_Tasks.Restore(); }
  // Covered by another scene, or the frame suspended: the pool's pictures are unloaded until
  // Resume.
  void Suspend() override;
  // Suspended under a scene that draws from the same texture pool: the pool's pictures stay, since
  // that scene already uses some of them.
  void SuspendKeepingPictures() { m_Tasks.Suspend(); }
  // The pool's pictures come back when Suspend unloaded them.
  void Resume() override;
  void Finalize() override {}

  // Binds every script function to this object; after each successful Open of the VM.
  void RegisterFunctions();
  // The configured volumes, 0..1000, of every sound of that kind.
  void SetBgmVolume(int volume) { _SetMasterVolume(SCRIPT_SOUND_BGM, volume); }
  void SetSeVolume(int volume) { _SetMasterVolume(SCRIPT_SOUND_SE, volume); }
  void SetVoiceVolume(int volume) { _SetMasterVolume(SCRIPT_SOUND_VOICE, volume); }
  CSquirrel& GetSquirrel() { return m_Squirrel; }

  // The frame's devices and data, set by the scene before it opens the VM; not owned.
  Base::Input::IKeyboard* m_pKeyboard = nullptr;
  Base::Input::IMouse* m_pMouse = nullptr;
  Base::Input::CVirtualKey* m_pVirtualKey = nullptr;
  GameLibrary::CConfigData* m_pConfig = nullptr;
  CTexturePool* m_pTexturePool = nullptr;

 private:
  bool m_PicturesUnloaded = false;

  // General.
  int Suspend(CSquirrel* squirrel);
  int MessageBox(CSquirrel* squirrel);
  // The sprite kinds.
  int LoadSprite(CSquirrel* squirrel);
  int LoadDivideSprite(CSquirrel* squirrel);
  int LoadButtonSprite(CSquirrel* squirrel);
  int LoadParticleSprite(CSquirrel* squirrel);
  // Every kind, whatever holds the id.
  int ReleaseSprite(CSquirrel* squirrel);
  template <class Task>
  int _IsEnable(CSquirrel* squirrel);
  template <class Task>
  int _SetPos(CSquirrel* squirrel);
  template <class Task>
  int _SetBright(CSquirrel* squirrel);
  template <class Task>
  int _SetScale(CSquirrel* squirrel);
  template <class Task>
  int _SetRotate(CSquirrel* squirrel);
  template <class Task>
  int _SetLinear(CSquirrel* squirrel);
  template <class Task>
  int _IsLinear(CSquirrel* squirrel);
  template <class Task>
  int _GetWidth(CSquirrel* squirrel);
  template <class Task>
  int _GetHeight(CSquirrel* squirrel);
  template <class Task>
  int _GetPosX(CSquirrel* squirrel);
  template <class Task>
  int _GetPosY(CSquirrel* squirrel);
  template <class Task, int SCRIPT_SPRITE_FORM::*Field>
  int _GetFormInt(CSquirrel* squirrel);
  template <class Task, float SCRIPT_SPRITE_FORM::*Field>
  int _GetFormFloat(CSquirrel* squirrel);
  int SetDivideSpriteNum(CSquirrel* squirrel);
  int GetDivideSpriteNumX(CSquirrel* squirrel);
  int GetDivideSpriteNumY(CSquirrel* squirrel);
  // Buttons.
  int SetButtonSpriteEnableIntersect(CSquirrel* squirrel);
  int GetButtonSpriteEnableIntersect(CSquirrel* squirrel);
  template <void (GameBase::IButton::*Action)()>
  int _ButtonAction(CSquirrel* squirrel);
  template <bool (GameBase::IButton::*Query)()>
  int _ButtonQuery(CSquirrel* squirrel);
  int IsIntersectButtonSprite(CSquirrel* squirrel);
  // Particles.
  int SetParticleSpriteBright(CSquirrel* squirrel);
  // Sounds.
  int LoadSound(CSquirrel* squirrel);
  int ReleaseSound(CSquirrel* squirrel);
  int PlaySound(CSquirrel* squirrel);
  template <bool (Base::Sound::CSoundEx::*Operation)()>
  int _SoundBool(CSquirrel* squirrel);
  int FadeInSound(CSquirrel* squirrel);
  int FadeOutSound(CSquirrel* squirrel);
  int FadeVolumeSound(CSquirrel* squirrel);
  int FadePanSound(CSquirrel* squirrel);
  int SetCurrentPosSound(CSquirrel* squirrel);
  int GetCurrentPosSound(CSquirrel* squirrel);
  int SetVolumeSound(CSquirrel* squirrel);
  int GetVolumeSound(CSquirrel* squirrel);
  int SetPanSound(CSquirrel* squirrel);
  int GetPanSound(CSquirrel* squirrel);
  int SetFrequencySound(CSquirrel* squirrel);
  int GetFrequencySound(CSquirrel* squirrel);
  // Input.
  int IsPushKey(CSquirrel* squirrel);
  template <bool (Base::Input::IMouse::*Down)(), bool (Base::Input::IMouse::*Push)(),
            bool (Base::Input::IMouse::*Release)()>
  int _IsPushMouseButton(CSquirrel* squirrel);
  int GetMousePosX(CSquirrel* squirrel);
  int GetMousePosY(CSquirrel* squirrel);
  int IsPushGameKey(CSquirrel* squirrel);
  int SetGuardMouse(CSquirrel* squirrel);
  int IsGuardMouse(CSquirrel* squirrel);
  // Numbers and counters.
  int GetRandom(CSquirrel* squirrel);
  int GetSin(CSquirrel* squirrel);
  int GetCos(CSquirrel* squirrel);
  int CreateCounter(CSquirrel* squirrel);
  int ReleaseCounter(CSquirrel* squirrel);
  int SetCounter(CSquirrel* squirrel);
  int GetCounterValue(CSquirrel* squirrel);

  // The pool of a kind.
  template <class Task>
  CGameScript_TaskPool<Task>& _Pool();
  // The live object of the kind whose id is script argument 0; null when there is none.
  template <class Task>
  Task* _FindArg(CSquirrel* squirrel);
  CGameScript_SoundTask* _FindSound(CSquirrel* squirrel);
  // The button of the button sprite of argument 0; null without sprite or button.
  GameBase::IButton* _FindButton(CSquirrel* squirrel);
  // Installs a loaded task under the id, replacing whatever held it; a task that did not load
  // is deleted and changes nothing. The load's result for the script.
  template <class Task>
  bool _Install(int taskId, Task* task, bool loaded);
  void _ReleaseSpriteById(int taskId);
  void _PurgeAllDead();
  void _CursorPass();
  void _SetMasterVolume(int kind, int volume);
  Base::Math::ICounter* _FindCounter(int id);
  void _EraseCounter(int id);
  void _InsertCounter(int id, Base::Math::ICounter* counter);
  void _ReleaseAllCounters();
  void _ReleaseAllTasks();

  CSquirrel m_Squirrel;
  GameBase::CTaskControl m_Tasks;
  CGameScript_TaskPool<CGameScript_SpriteTask> m_Sprites;
  CGameScript_TaskPool<CGameScript_DivideSpriteTask> m_DivideSprites;
  CGameScript_TaskPool<CGameScript_ButtonSpriteTask> m_ButtonSprites;
  CGameScript_TaskPool<CGameScript_ParticleSpriteTask> m_ParticleSprites;
  CGameScript_TaskPool<CGameScript_SoundTask> m_Sounds;
  std::vector<SCRIPT_COUNTER_ENTRY> m_Counters;
};

template <>
CGameScript_TaskPool<CGameScript_SpriteTask>& CGameScript::_Pool();
template <>
CGameScript_TaskPool<CGameScript_DivideSpriteTask>& CGameScript::_Pool();
template <>
CGameScript_TaskPool<CGameScript_ButtonSpriteTask>& CGameScript::_Pool();
template <>
CGameScript_TaskPool<CGameScript_ParticleSpriteTask>& CGameScript::_Pool();
template <>
CGameScript_TaskPool<CGameScript_SoundTask>& CGameScript::_Pool();

}  // namespace VostGameSDK4th::GameFrameWithScript
