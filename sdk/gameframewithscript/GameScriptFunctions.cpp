// The global functions a script of a script scene calls, bound to its CGameScript.
#include "sdk/gameframewithscript/GameScript.h"

#include "platform/win32/Windows.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/math/Random.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/gameframewithscript/ScriptKeyNames.h"
#include "sdk/gameframewithscript/ScriptResults.h"

namespace VostGameSDK4th::GameFrameWithScript {

namespace {

using Base::Math::CSinTable;
using Base::Sound::CSoundEx;
using GameBase::IButton;
using Mouse = Base::Input::IMouse;

constexpr int kButtonCellArguments = 6;  // the five cells follow the id, kind, file, key and grid
constexpr int kVolumeScale = 10;          // the scripts' 0..100 against the sounds' 0..1000

// Mode 0 held now, 1 pushed this frame, 2 released this frame; any other mode asks nothing.
template <class Device>
bool AskByMode(Device* device, int key, int mode) {
  if (!device) return false;
  switch (mode) {
    case 0: return device->IsDown(key);
    case 1: return device->IsPush(key);
    case 2: return device->IsRelease(key);
    default: return false;
  }
}

// One generator for every script of the process, seeded from the clock at its first use.
Base::Math::CRandom& ScriptRandom() {
  static Base::Math::CRandom random;
  return random;
}

Base::Math::ICounter* NewCounter(int kind) {
  switch (kind) {
    case 0: return new Base::Math::CLinearCounter();
    case 1: return new Base::Math::CQuadraticCounter();
    case 2: return new Base::Math::CLogCounter();
    case 3: return new Base::Math::CSinCounter();
    default: return nullptr;
  }
}

// A load that failed is named at the script line that asked for it.
bool Reported(CSquirrel* squirrel, bool loaded, const std::string& pictures) {
  if (!loaded) squirrel->ReportAtCaller("%s cannot be loaded", pictures.c_str());
  return loaded;
}

UINT MessageBoxIcon(int icon) {
  switch (icon) {
    case 1: return MB_ICONINFORMATION;
    case 2: return MB_ICONERROR;
    default: return 0;
  }
}

}  // namespace

template <class Task>
Task* CGameScript::_FindArg(CSquirrel* squirrel) {
  return _Pool<Task>().Find(squirrel->GetIntArg(0));
}

CGameScript_SoundTask* CGameScript::_FindSound(CSquirrel* squirrel) {
  return m_Sounds.Find(squirrel->GetIntArg(0) + kSoundIdOffset);
}

IButton* CGameScript::_FindButton(CSquirrel* squirrel) {
  CGameScript_ButtonSpriteTask* task = _FindArg<CGameScript_ButtonSpriteTask>(squirrel);
  return task ? task->GetButton() : nullptr;
}

template <class Task>
bool CGameScript::_Install(int taskId, Task* task, bool loaded) {
  using Pool = CGameScript_TaskPool<Task>;
  typename Pool::Entry* entry = loaded ? Pool::NewEntry(taskId, task) : nullptr;
  if (!entry) {
    delete task;
    return false;
  }
  _ReleaseSpriteById(taskId);
  _Pool<Task>().Add(entry);
  m_Tasks.AddTask(task, taskId, false);
  return true;
}

// General.

int CGameScript::Suspend(CSquirrel* squirrel) { return squirrel->Suspend(); }

int CGameScript::MessageBox(CSquirrel* squirrel) {
  const std::string text = squirrel->GetStringArg(0), caption = squirrel->GetStringArg(1);
  const int kind = squirrel->GetIntArg(2);
  const UINT icon = MessageBoxIcon(squirrel->GetIntArg(3));
  HWND owner = Base::AppFrame::CAppManager::GetInstance()->GetHWnd();
  switch (kind) {
    case 0:
      MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | icon);
      return PushBool(squirrel, true);
    case 1: return PushBool(squirrel, MessageBoxA(owner, text.c_str(), caption.c_str(), MB_YESNO | icon) == IDYES);
    default: return PushBool(squirrel, false);
  }
}

// Loads.

int CGameScript::LoadSprite(CSquirrel* squirrel) {
  auto* task = new CGameScript_SpriteTask(m_pTexturePool);
  if (!task) return PushBool(squirrel, false);
  const std::string picture = squirrel->GetStringArg(1);
  const bool loaded = Reported(squirrel, m_pTexturePool && task->Load(picture, squirrel->GetBoolArg(2)), picture);
  return PushBool(squirrel, _Install(squirrel->GetIntArg(0), task, loaded));
}

int CGameScript::LoadDivideSprite(CSquirrel* squirrel) {
  auto* task = new CGameScript_DivideSpriteTask(m_pTexturePool);
  if (!task) return PushBool(squirrel, false);
  const std::string picture = squirrel->GetStringArg(1);
  const bool loaded = Reported(
      squirrel,
      m_pTexturePool && task->Load(picture, squirrel->GetBoolArg(2), squirrel->GetIntArg(3), squirrel->GetIntArg(4)),
      picture);
  return PushBool(squirrel, _Install(squirrel->GetIntArg(0), task, loaded));
}

int CGameScript::LoadButtonSprite(CSquirrel* squirrel) {
  auto* task = new CGameScript_ButtonSpriteTask(m_pTexturePool);
  if (!task) return PushBool(squirrel, false);
  SCRIPT_BUTTON_CELLS cells;
  for (int state = 0; state < 5; ++state)
    for (int axis = 0; axis < 2; ++axis) cells.cell[state][axis] = squirrel->GetIntArg(kButtonCellArguments + state * 2 + axis);
  const std::string picture = squirrel->GetStringArg(2);
  const bool loaded = Reported(squirrel,
                               m_pTexturePool && task->Load(squirrel->GetIntArg(1), picture, squirrel->GetBoolArg(3),
                                                            squirrel->GetIntArg(4), squirrel->GetIntArg(5), cells),
                               picture);
  return PushBool(squirrel, _Install(squirrel->GetIntArg(0), task, loaded));
}

int CGameScript::LoadParticleSprite(CSquirrel* squirrel) {
  const int width = m_pConfig ? m_pConfig->m_ScreenWidth : 0, height = m_pConfig ? m_pConfig->m_ScreenHeight : 0;
  auto* task = new CGameScript_ParticleSpriteTask(m_pTexturePool, width, height);
  if (!task) return PushBool(squirrel, false);
  std::string files[CGameScript_ParticleSpriteTask::kImageCount];
  for (int i = 0; i < CGameScript_ParticleSpriteTask::kImageCount; ++i) files[i] = squirrel->GetStringArg(1 + i);
  const bool loaded =
      m_pTexturePool && task->Load(files, squirrel->GetIntArg(6), squirrel->GetIntArg(7), squirrel->GetIntArg(8));
  return PushBool(squirrel, _Install(squirrel->GetIntArg(0), task, loaded));
}

int CGameScript::ReleaseSprite(CSquirrel* squirrel) {
  _ReleaseSpriteById(squirrel->GetIntArg(0));
  return 0;
}

// The functions every sprite kind shares.

template <class Task>
int CGameScript::_IsEnable(CSquirrel* squirrel) {
  return PushBool(squirrel, _FindArg<Task>(squirrel) != nullptr);
}

template <class Task>
int CGameScript::_SetPos(CSquirrel* squirrel) {
  if (Task* task = _FindArg<Task>(squirrel)) task->SetPosition(squirrel->GetIntArg(1), squirrel->GetIntArg(2));
  return 0;
}

template <class Task>
int CGameScript::_SetBright(CSquirrel* squirrel) {
  if (Task* task = _FindArg<Task>(squirrel)) task->m_Form.bright = ClampBright(squirrel->GetIntArg(1));
  return 0;
}

template <class Task>
int CGameScript::_SetScale(CSquirrel* squirrel) {
  if (Task* task = _FindArg<Task>(squirrel)) {
    SCRIPT_SPRITE_FORM& form = task->m_Form;
    form.scaleX = squirrel->GetFloatArg(1);
    form.scaleY = squirrel->GetFloatArg(2);
    form.scaleCenterX = squirrel->GetIntArg(3);
    form.scaleCenterY = squirrel->GetIntArg(4);
  }
  return 0;
}

template <class Task>
int CGameScript::_SetRotate(CSquirrel* squirrel) {
  if (Task* task = _FindArg<Task>(squirrel)) {
    SCRIPT_SPRITE_FORM& form = task->m_Form;
    form.rotateX = squirrel->GetIntArg(1);
    form.rotateY = squirrel->GetIntArg(2);
    form.rotateZ = squirrel->GetIntArg(3);
    form.rotateCenterX = squirrel->GetIntArg(4);
    form.rotateCenterY = squirrel->GetIntArg(5);
  }
  return 0;
}

template <class Task>
int CGameScript::_SetLinear(CSquirrel* squirrel) {
  if (Task* task = _FindArg<Task>(squirrel)) task->m_Linear = squirrel->GetBoolArg(1);
  return 0;
}

template <class Task>
int CGameScript::_IsLinear(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  return PushBool(squirrel, task && task->m_Linear);
}

template <class Task>
int CGameScript::_GetWidth(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  return PushInt(squirrel, task ? task->GetSize().cx : 0);
}

template <class Task>
int CGameScript::_GetHeight(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  return PushInt(squirrel, task ? task->GetSize().cy : 0);
}

template <class Task>
int CGameScript::_GetPosX(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  return PushInt(squirrel, task ? task->GetPosition().x : 0);
}

template <class Task>
int CGameScript::_GetPosY(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  return PushInt(squirrel, task ? task->GetPosition().y : 0);
}

template <class Task, int SCRIPT_SPRITE_FORM::*Field>
int CGameScript::_GetFormInt(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  return PushInt(squirrel, task ? task->m_Form.*Field : 0);
}

template <class Task, float SCRIPT_SPRITE_FORM::*Field>
int CGameScript::_GetFormFloat(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  return PushFloat(squirrel, task ? task->m_Form.*Field : 0.0f);
}

int CGameScript::SetDivideSpriteNum(CSquirrel* squirrel) {
  if (auto* task = _FindArg<CGameScript_DivideSpriteTask>(squirrel)) {
    task->m_CellColumn = squirrel->GetIntArg(1);
    task->m_CellRow = squirrel->GetIntArg(2);
  }
  return 0;
}

int CGameScript::GetDivideSpriteNumX(CSquirrel* squirrel) {
  auto* task = _FindArg<CGameScript_DivideSpriteTask>(squirrel);
  return PushInt(squirrel, task ? task->m_CellColumn : 0);
}

int CGameScript::GetDivideSpriteNumY(CSquirrel* squirrel) {
  auto* task = _FindArg<CGameScript_DivideSpriteTask>(squirrel);
  return PushInt(squirrel, task ? task->m_CellRow : 0);
}

// Buttons: a sprite without a button (a kind outside 0..5) answers false and does nothing.

int CGameScript::SetButtonSpriteEnableIntersect(CSquirrel* squirrel) {
  auto* task = _FindArg<CGameScript_ButtonSpriteTask>(squirrel);
  if (task && task->GetButton()) task->m_Intersect = squirrel->GetBoolArg(1);
  return 0;
}

int CGameScript::GetButtonSpriteEnableIntersect(CSquirrel* squirrel) {
  auto* task = _FindArg<CGameScript_ButtonSpriteTask>(squirrel);
  return PushBool(squirrel, task && task->GetButton() && task->m_Intersect);
}

template <void (IButton::*Action)()>
int CGameScript::_ButtonAction(CSquirrel* squirrel) {
  if (IButton* button = _FindButton(squirrel)) (button->*Action)();
  return 0;
}

template <bool (IButton::*Query)()>
int CGameScript::_ButtonQuery(CSquirrel* squirrel) {
  IButton* button = _FindButton(squirrel);
  return PushBool(squirrel, button && (button->*Query)());
}

int CGameScript::IsIntersectButtonSprite(CSquirrel* squirrel) {
  IButton* button = _FindButton(squirrel);
  return PushBool(squirrel, button && button->IsActiveHit(squirrel->GetIntArg(1), squirrel->GetIntArg(2)));
}

int CGameScript::SetParticleSpriteBright(CSquirrel* squirrel) {
  if (auto* task = _FindArg<CGameScript_ParticleSpriteTask>(squirrel))
    task->m_Bright = ClampBright(squirrel->GetIntArg(1));
  return 0;
}

// Sounds.

int CGameScript::LoadSound(CSquirrel* squirrel) {
  auto* task = new CGameScript_SoundTask();
  if (!task) return PushBool(squirrel, false);
  task->m_Kind = squirrel->GetIntArg(2);
  const bool loaded = task->m_Sound.Open(squirrel->GetStringArg(1));
  if (loaded) task->ApplyVolume();
  return PushBool(squirrel, _Install(squirrel->GetIntArg(0) + kSoundIdOffset, task, loaded));
}

int CGameScript::ReleaseSound(CSquirrel* squirrel) {
  _ReleaseSpriteById(squirrel->GetIntArg(0) + kSoundIdOffset);
  return 0;
}

int CGameScript::PlaySound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel,
                  task && task->m_Sound.PlayLoop(squirrel->GetIntArg(1), double(squirrel->GetFloatArg(2))));
}

template <bool (CSoundEx::*Operation)()>
int CGameScript::_SoundBool(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && (task->m_Sound.*Operation)());
}

int CGameScript::FadeInSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.PlayFadeIn(squirrel->GetIntArg(1), squirrel->GetIntArg(2),
                                                            double(squirrel->GetFloatArg(3))));
}

int CGameScript::FadeOutSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.StopFadeOut(squirrel->GetIntArg(1)));
}

int CGameScript::FadeVolumeSound(CSquirrel* squirrel) {
  if (CGameScript_SoundTask* task = _FindSound(squirrel)) {
    task->m_OwnVolume = squirrel->GetIntArg(1) * kVolumeScale;
    task->m_Sound.FadeVolume(task->EffectiveVolume(), squirrel->GetIntArg(2));
  }
  return 0;
}

int CGameScript::FadePanSound(CSquirrel* squirrel) {
  if (CGameScript_SoundTask* task = _FindSound(squirrel))
    task->m_Sound.FadePan(squirrel->GetIntArg(1) * kVolumeScale, squirrel->GetIntArg(2));
  return 0;
}

int CGameScript::SetCurrentPosSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.SetPosition(double(squirrel->GetFloatArg(1))));
}

int CGameScript::GetCurrentPosSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushFloat(squirrel, task ? float(task->m_Sound.GetPosition()) : 0.0f);
}

int CGameScript::SetVolumeSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  if (!task) return PushBool(squirrel, false);
  task->m_OwnVolume = squirrel->GetIntArg(1) * kVolumeScale;
  return PushBool(squirrel, task->m_Sound.SetVolumeLinear(task->EffectiveVolume()));
}

int CGameScript::GetVolumeSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushInt(squirrel, task ? task->m_Sound.GetVolumeLinear() / kVolumeScale : 0);
}

int CGameScript::SetPanSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.SetPanLinear(squirrel->GetIntArg(1) * kVolumeScale));
}

int CGameScript::GetPanSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushInt(squirrel, task ? task->m_Sound.GetPanLinear() / kVolumeScale : 0);
}

int CGameScript::SetFrequencySound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.SetFrequency(DWORD(squirrel->GetIntArg(1))));
}

int CGameScript::GetFrequencySound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushInt(squirrel, task ? int(task->m_Sound.GetFrequency()) : 0);
}

// Input.

int CGameScript::IsPushKey(CSquirrel* squirrel) {
  return PushBool(squirrel,
                  AskByMode(m_pKeyboard, FindKeyCode(squirrel->GetStringArg(0)), squirrel->GetIntArg(1)));
}

template <bool (Mouse::*Down)(), bool (Mouse::*Push)(), bool (Mouse::*Release)()>
int CGameScript::_IsPushMouseButton(CSquirrel* squirrel) {
  bool (Mouse::*const queries[])() = {Down, Push, Release};
  const int mode = squirrel->GetIntArg(0);
  return PushBool(squirrel, m_pMouse && mode >= 0 && mode <= 2 && (m_pMouse->*queries[mode])());
}

int CGameScript::GetMousePosX(CSquirrel* squirrel) { return PushInt(squirrel, m_pMouse ? m_pMouse->GetPos().x : 0); }

int CGameScript::GetMousePosY(CSquirrel* squirrel) { return PushInt(squirrel, m_pMouse ? m_pMouse->GetPos().y : 0); }

int CGameScript::IsPushGameKey(CSquirrel* squirrel) {
  return PushBool(squirrel,
                  AskByMode(m_pVirtualKey, FindGameKey(squirrel->GetStringArg(0)), squirrel->GetIntArg(1)));
}

int CGameScript::SetGuardMouse(CSquirrel* squirrel) {
  if (m_pMouse) m_pMouse->SetGuardFrame(squirrel->GetIntArg(0));
  return 0;
}

int CGameScript::IsGuardMouse(CSquirrel* squirrel) { return PushBool(squirrel, m_pMouse && m_pMouse->IsGuard()); }

// Numbers and counters.

int CGameScript::GetRandom(CSquirrel* squirrel) {
  const DWORD n = DWORD(squirrel->GetIntArg(0));
  return PushInt(squirrel, n == 0 ? 0 : int(ScriptRandom().GetRandom() % n));
}

int CGameScript::GetSin(CSquirrel* squirrel) {
  return PushFloat(squirrel, float(CSinTable::Sin(squirrel->GetIntArg(0))) / 65536.0f);
}

int CGameScript::GetCos(CSquirrel* squirrel) {
  return PushFloat(squirrel, float(CSinTable::Cos(squirrel->GetIntArg(0))) / 65536.0f);
}

int CGameScript::CreateCounter(CSquirrel* squirrel) {
  Base::Math::ICounter* counter = NewCounter(squirrel->GetIntArg(1));
  if (counter) _InsertCounter(squirrel->GetIntArg(0), counter);
  return PushBool(squirrel, counter != nullptr);
}

int CGameScript::ReleaseCounter(CSquirrel* squirrel) {
  _EraseCounter(squirrel->GetIntArg(0));
  return 0;
}

// The script counts the values from start to end inclusive; the counter counts the steps.
int CGameScript::SetCounter(CSquirrel* squirrel) {
  if (Base::Math::ICounter* counter = _FindCounter(squirrel->GetIntArg(0))) {
    const int values = squirrel->GetIntArg(3);
    const int steps = values > 1 ? values - 1 : values < -1 ? values + 1 : values;
    counter->Set(squirrel->GetIntArg(1), squirrel->GetIntArg(2), steps);
  }
  return 0;
}

int CGameScript::GetCounterValue(CSquirrel* squirrel) {
  Base::Math::ICounter* counter = _FindCounter(squirrel->GetIntArg(0));
  if (!counter) return PushInt(squirrel, 0);
  counter->SetPosition(squirrel->GetIntArg(1));
  return PushInt(squirrel, counter->GetValue());
}

void CGameScript::RegisterFunctions() {
  using S = CGameScript_SpriteTask;
  using D = CGameScript_DivideSpriteTask;
  using B = CGameScript_ButtonSpriteTask;
  using P = CGameScript_ParticleSpriteTask;
  using F = SCRIPT_SPRITE_FORM;
  using Native = int (CGameScript::*)(CSquirrel*);
  static const struct {
    const char* name;
    Native function;
  } kFunctions[] = {
      {"Suspend", &CGameScript::Suspend},
      {"MessageBox", &CGameScript::MessageBox},
      {"LoadSprite", &CGameScript::LoadSprite},
      {"ReleaseSprite", &CGameScript::ReleaseSprite},
      {"IsEnableSprite", &CGameScript::_IsEnable<S>},
      {"SetSpriteLinear", &CGameScript::_SetLinear<S>},
      {"SetSpritePos", &CGameScript::_SetPos<S>},
      {"SetSpriteBright", &CGameScript::_SetBright<S>},
      {"SetSpriteScale", &CGameScript::_SetScale<S>},
      {"SetSpriteRotate", &CGameScript::_SetRotate<S>},
      {"IsSpriteLinear", &CGameScript::_IsLinear<S>},
      {"GetSpriteWidth", &CGameScript::_GetWidth<S>},
      {"GetSpriteHeight", &CGameScript::_GetHeight<S>},
      {"GetSpritePosX", &CGameScript::_GetPosX<S>},
      {"GetSpritePosY", &CGameScript::_GetPosY<S>},
      {"GetSpriteBright", &CGameScript::_GetFormInt<S, &F::bright>},
      {"GetSpriteScaleX", &CGameScript::_GetFormFloat<S, &F::scaleX>},
      {"GetSpriteScaleY", &CGameScript::_GetFormFloat<S, &F::scaleY>},
      {"GetSpriteScaleCenterX", &CGameScript::_GetFormInt<S, &F::scaleCenterX>},
      {"GetSpriteScaleCenterY", &CGameScript::_GetFormInt<S, &F::scaleCenterY>},
      {"GetSpriteRotateX", &CGameScript::_GetFormInt<S, &F::rotateX>},
      {"GetSpriteRotateY", &CGameScript::_GetFormInt<S, &F::rotateY>},
      {"GetSpriteRotateZ", &CGameScript::_GetFormInt<S, &F::rotateZ>},
      {"GetSpriteRotateCenterX", &CGameScript::_GetFormInt<S, &F::rotateCenterX>},
      {"GetSpriteRotateCenterY", &CGameScript::_GetFormInt<S, &F::rotateCenterY>},
      {"LoadDivideSprite", &CGameScript::LoadDivideSprite},
      {"ReleaseDivideSprite", &CGameScript::ReleaseSprite},
      {"IsEnableDivideSprite", &CGameScript::_IsEnable<D>},
      {"SetDivideSpriteNum", &CGameScript::SetDivideSpriteNum},
      {"SetDivideSpriteLinear", &CGameScript::_SetLinear<D>},
      {"SetDivideSpritePos", &CGameScript::_SetPos<D>},
      {"SetDivideSpriteBright", &CGameScript::_SetBright<D>},
      {"SetDivideSpriteScale", &CGameScript::_SetScale<D>},
      {"SetDivideSpriteRotate", &CGameScript::_SetRotate<D>},
      {"GetDivideSpriteNumX", &CGameScript::GetDivideSpriteNumX},
      {"GetDivideSpriteNumY", &CGameScript::GetDivideSpriteNumY},
      {"IsDivideSpriteLinear", &CGameScript::_IsLinear<D>},
      {"GetDivideSpriteWidth", &CGameScript::_GetWidth<D>},
      {"GetDivideSpriteHeight", &CGameScript::_GetHeight<D>},
      {"GetDivideSpritePosX", &CGameScript::_GetPosX<D>},
      {"GetDivideSpritePosY", &CGameScript::_GetPosY<D>},
      {"GetDivideSpriteBright", &CGameScript::_GetFormInt<D, &F::bright>},
      {"GetDivideSpriteScaleX", &CGameScript::_GetFormFloat<D, &F::scaleX>},
      {"GetDivideSpriteScaleY", &CGameScript::_GetFormFloat<D, &F::scaleY>},
      {"GetDivideSpriteScaleCenterX", &CGameScript::_GetFormInt<D, &F::scaleCenterX>},
      {"GetDivideSpriteScaleCenterY", &CGameScript::_GetFormInt<D, &F::scaleCenterY>},
      {"GetDivideSpriteRotateX", &CGameScript::_GetFormInt<D, &F::rotateX>},
      {"GetDivideSpriteRotateY", &CGameScript::_GetFormInt<D, &F::rotateY>},
      {"GetDivideSpriteRotateZ", &CGameScript::_GetFormInt<D, &F::rotateZ>},
      {"GetDivideSpriteRotateCenterX", &CGameScript::_GetFormInt<D, &F::rotateCenterX>},
      {"GetDivideSpriteRotateCenterY", &CGameScript::_GetFormInt<D, &F::rotateCenterY>},
      {"LoadButtonSprite", &CGameScript::LoadButtonSprite},
      {"ReleaseButtonSprite", &CGameScript::ReleaseSprite},
      {"IsEnableButtonSprite", &CGameScript::_IsEnable<B>},
      {"SetButtonSpriteEnableIntersect", &CGameScript::SetButtonSpriteEnableIntersect},
      {"GetButtonSpriteEnableIntersect", &CGameScript::GetButtonSpriteEnableIntersect},
      {"SetButtonSpriteEnableIntersectModeAlpha", &CGameScript::SetButtonSpriteEnableIntersect},
      {"PushDownButtonSprite", &CGameScript::_ButtonAction<&IButton::Check>},
      {"PushUpButtonSprite", &CGameScript::_ButtonAction<&IButton::Uncheck>},
      {"DisableButtonSprite", &CGameScript::_ButtonAction<&IButton::Disable>},
      {"IsIntersectButtonSprite", &CGameScript::IsIntersectButtonSprite},
      {"IsIntersectMouseButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsOver>},
      {"IsIntersectMouseButtonSpriteFirst", &CGameScript::_ButtonQuery<&IButton::IsEnter>},
      {"IsPushButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsCheck>},
      {"IsPushDownButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsOnCheck>},
      {"IsPushUpButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsOnUncheck>},
      {"IsDisableButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsDisable>},
      {"SetButtonSpritePos", &CGameScript::_SetPos<B>},
      {"SetButtonSpriteBright", &CGameScript::_SetBright<B>},
      {"SetButtonSpriteScale", &CGameScript::_SetScale<B>},
      {"SetButtonSpriteRotate", &CGameScript::_SetRotate<B>},
      {"GetButtonSpriteWidth", &CGameScript::_GetWidth<B>},
      {"GetButtonSpriteHeight", &CGameScript::_GetHeight<B>},
      {"GetButtonSpritePosX", &CGameScript::_GetPosX<B>},
      {"GetButtonSpritePosY", &CGameScript::_GetPosY<B>},
      {"GetButtonSpriteBright", &CGameScript::_GetFormInt<B, &F::bright>},
      {"GetButtonSpriteScaleX", &CGameScript::_GetFormFloat<B, &F::scaleX>},
      {"GetButtonSpriteScaleY", &CGameScript::_GetFormFloat<B, &F::scaleY>},
      {"GetButtonSpriteScaleCenterX", &CGameScript::_GetFormInt<B, &F::scaleCenterX>},
      {"GetButtonSpriteScaleCenterY", &CGameScript::_GetFormInt<B, &F::scaleCenterY>},
      {"GetButtonSpriteRotateX", &CGameScript::_GetFormInt<B, &F::rotateX>},
      {"GetButtonSpriteRotateY", &CGameScript::_GetFormInt<B, &F::rotateY>},
      {"GetButtonSpriteRotateZ", &CGameScript::_GetFormInt<B, &F::rotateZ>},
      {"GetButtonSpriteRotateCenterX", &CGameScript::_GetFormInt<B, &F::rotateCenterX>},
      {"GetButtonSpriteRotateCenterY", &CGameScript::_GetFormInt<B, &F::rotateCenterY>},
      {"LoadParticleSprite", &CGameScript::LoadParticleSprite},
      {"ReleaseParticleSprite", &CGameScript::ReleaseSprite},
      {"IsEnableParticleSprite", &CGameScript::_IsEnable<P>},
      {"SetParticleSpriteBright", &CGameScript::SetParticleSpriteBright},
      {"LoadSound", &CGameScript::LoadSound},
      {"ReleaseSound", &CGameScript::ReleaseSound},
      {"PlaySound", &CGameScript::PlaySound},
      {"StopSound", &CGameScript::_SoundBool<&CSoundEx::Stop>},
      {"PauseSound", &CGameScript::_SoundBool<&CSoundEx::Pause>},
      {"ReplaySound", &CGameScript::_SoundBool<&CSoundEx::Replay>},
      {"FadeInSound", &CGameScript::FadeInSound},
      {"FadeOutSound", &CGameScript::FadeOutSound},
      {"FadeVolumeSound", &CGameScript::FadeVolumeSound},
      {"FadePanSound", &CGameScript::FadePanSound},
      {"SetCurrentPosSound", &CGameScript::SetCurrentPosSound},
      {"GetCurrentPosSound", &CGameScript::GetCurrentPosSound},
      {"SetVolumeSound", &CGameScript::SetVolumeSound},
      {"GetVolumeSound", &CGameScript::GetVolumeSound},
      {"SetPanSound", &CGameScript::SetPanSound},
      {"GetPanSound", &CGameScript::GetPanSound},
      {"SetFrequencySound", &CGameScript::SetFrequencySound},
      {"GetFrequencySound", &CGameScript::GetFrequencySound},
      {"IsPlaySound", &CGameScript::_SoundBool<&CSoundEx::IsPlay>},
      {"IsPauseSound", &CGameScript::_SoundBool<&CSoundEx::IsPause>},
      {"IsLoopSound", &CGameScript::_SoundBool<&CSoundEx::IsLoop>},
      {"IsPushKey", &CGameScript::IsPushKey},
      {"IsPushLButton", &CGameScript::_IsPushMouseButton<&Mouse::IsDownL, &Mouse::IsPushL, &Mouse::IsReleaseL>},
      {"IsPushRButton", &CGameScript::_IsPushMouseButton<&Mouse::IsDownR, &Mouse::IsPushR, &Mouse::IsReleaseR>},
      {"IsPushMButton", &CGameScript::_IsPushMouseButton<&Mouse::IsDownM, &Mouse::IsPushM, &Mouse::IsReleaseM>},
      {"GetMousePosX", &CGameScript::GetMousePosX},
      {"GetMousePosY", &CGameScript::GetMousePosY},
      {"IsPushGameKey", &CGameScript::IsPushGameKey},
      {"SetGuardMouse", &CGameScript::SetGuardMouse},
      {"IsGuardMouse", &CGameScript::IsGuardMouse},
      {"GetRandom", &CGameScript::GetRandom},
      {"GetSin", &CGameScript::GetSin},
      {"GetCos", &CGameScript::GetCos},
      {"CreateCounter", &CGameScript::CreateCounter},
      {"ReleaseCounter", &CGameScript::ReleaseCounter},
      {"SetCounter", &CGameScript::SetCounter},
      {"GetCounterValue", &CGameScript::GetCounterValue},
  };
  for (const auto& function : kFunctions) m_Squirrel.RegisterMemberFunction(function.name, function.function, this);
}

}  // namespace VostGameSDK4th::GameFrameWithScript
