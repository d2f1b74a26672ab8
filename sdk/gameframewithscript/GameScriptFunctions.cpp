// The global functions a script of a script scene calls, bound to its CGameScript. Each reads
// every argument before it looks up the id or the file, so that an argument of another type is
// told also when the id holds nothing or no file is named.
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

// The arguments before the cells take the indices 0 to 5, so this is also the index of the first
// cell value.
constexpr int kButtonCellArguments = 6;  // the five cells follow the id, kind, file, key and grid

// Mode 0 held now, 1 pushed this frame, 2 released this frame; any other mode asks nothing.
template <class Device>
bool AskByMode(Device* device, int key, int mode) {
  // The keyboard and the virtual keys have the same three questions, so one body serves both. A
  // scene without the device gets false for every mode.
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
  // Being static in the function, it is built at the first call, and all scripts then draw from
  // one sequence: a number drawn by one script moves the next script's on.
  static Base::Math::CRandom random;
  return random;
}

// The caller owns the counter returned. Null stands for an unknown kind and is what CreateCounter
// turns into its false.
Base::Math::ICounter* NewCounter(int kind) {
  switch (kind) {
    case 0: return new Base::Math::CLinearCounter();
    case 1: return new Base::Math::CQuadraticCounter();
    case 2: return new Base::Math::CLogCounter();
    case 3: return new Base::Math::CSinCounter();
    default: return nullptr;
  }
}

// Runs `load` for the file a loader was given; a file that does not load, and an empty name
// (nothing to load, e.g. an argument of another type), are told at the script line that asked.
template <class Load>
bool LoadNamed(CSquirrel* squirrel, const std::string& file, Load load) {
  // An empty name ends here without running `load`, so the loaders need not test for it
  // themselves.
  if (file.empty()) {
    squirrel->ReportAtCaller("no file is named: nothing is loaded");
    return false;
  }
  // `load` may also fail for a reason other than the file, such as a missing texture pool; the
  // script is told the same message then.
  if (load()) return true;
  squirrel->ReportAtCaller("%s cannot be loaded", file.c_str());
  return false;
}

// The result is combined with the button flags by OR, so 0 leaves the box without an icon.
UINT MessageBoxIcon(int icon) {
  switch (icon) {
    case 1: return MB_ICONINFORMATION;
    case 2: return MB_ICONERROR;
    default: return 0;
  }
}

}  // namespace

// Only the pool of Task is searched. If id 7 holds a button, a plain sprite function asking for 7
// gets null, just as if the id were free.
template <class Task>
Task* CGameScript::_FindArg(CSquirrel* squirrel) {
  return _Pool<Task>().Find(squirrel->GetIntArg(0));
}

// The script's sound 5 is task 100005. Every sound function has to come through here or add the
// offset itself, as LoadSound and ReleaseSound do.
CGameScript_SoundTask* CGameScript::_FindSound(CSquirrel* squirrel) {
  return m_Sounds.Find(squirrel->GetIntArg(0) + kSoundIdOffset);
}

// A missing sprite and a sprite without a button both come out as null, so callers need one test
// only.
IButton* CGameScript::_FindButton(CSquirrel* squirrel) {
  CGameScript_ButtonSpriteTask* task = _FindArg<CGameScript_ButtonSpriteTask>(squirrel);
  return task ? task->GetButton() : nullptr;
}

// Takes over the task in either case: it is deleted here on failure, or entered in the pool and
// the task control on success. Callers must not use the pointer after a false.
template <class Task>
bool CGameScript::_Install(int taskId, Task* task, bool loaded) {
  using Pool = CGameScript_TaskPool<Task>;
  // The entry is made before anything is released, so a failure up to this point leaves the id's
  // present holder in place.
  typename Pool::Entry* entry = loaded ? Pool::NewEntry(taskId, task) : nullptr;
  if (!entry) {
    delete task;
    return false;
  }
  // The old holder may be of any kind: loading a button as 3 removes a plain sprite 3. This has to
  // come before Add and AddTask, because the release goes by id and would otherwise strike the new
  // task as well.
  _ReleaseSpriteById(taskId);
  _Pool<Task>().Add(entry);
  m_Tasks.AddTask(task, taskId, false);
  return true;
}

// General.

int CGameScript::Suspend(CSquirrel* squirrel) { return squirrel->Suspend(); }

// The Windows box is modal, so the call does not come back, and the script and its frame do not go
// on, until the player has answered.
int CGameScript::MessageBox(CSquirrel* squirrel) {
  const std::string text = squirrel->GetStringArg(0), caption = squirrel->GetStringArg(1);
  const int kind = squirrel->GetIntArg(2);
  const UINT icon = MessageBoxIcon(squirrel->GetIntArg(3));
  HWND owner = Base::AppFrame::CAppManager::GetInstance()->GetHWnd();
  // Kind 0 has only an OK button and so answers true however it is closed. Kind 1 is true for Yes
  // alone, and any other kind shows no box and answers false.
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
  const bool colourKey = squirrel->GetBoolArg(2);
  // Without a texture pool the lambda gives false before Load is tried. The load then counts as
  // failed, and _Install deletes the task and leaves the id as it was.
  const bool loaded = LoadNamed(squirrel, picture, [&] { return m_pTexturePool && task->Load(picture, colourKey); });
  return PushBool(squirrel, _Install(squirrel->GetIntArg(0), task, loaded));
}

// Works as LoadSprite does, with the grid's columns and rows as two more arguments for the task's
// Load.
int CGameScript::LoadDivideSprite(CSquirrel* squirrel) {
  auto* task = new CGameScript_DivideSpriteTask(m_pTexturePool);
  if (!task) return PushBool(squirrel, false);
  const std::string picture = squirrel->GetStringArg(1);
  const bool colourKey = squirrel->GetBoolArg(2);
  const int columns = squirrel->GetIntArg(3), rows = squirrel->GetIntArg(4);
  const bool loaded =
      LoadNamed(squirrel, picture, [&] { return m_pTexturePool && task->Load(picture, colourKey, columns, rows); });
  return PushBool(squirrel, _Install(squirrel->GetIntArg(0), task, loaded));
}

int CGameScript::LoadButtonSprite(CSquirrel* squirrel) {
  auto* task = new CGameScript_ButtonSpriteTask(m_pTexturePool);
  if (!task) return PushBool(squirrel, false);
  SCRIPT_BUTTON_CELLS cells;
  // Each state takes two arguments, one per axis. State 0 is read from 6 and 7, and state 4 from
  // 14 and 15, which makes the 16 arguments registered for this function.
  for (int state = 0; state < 5; ++state)
    for (int axis = 0; axis < 2; ++axis) cells.cell[state][axis] = squirrel->GetIntArg(kButtonCellArguments + state * 2 + axis);
  const int kind = squirrel->GetIntArg(1);
  const std::string picture = squirrel->GetStringArg(2);
  const bool colourKey = squirrel->GetBoolArg(3);
  const int columns = squirrel->GetIntArg(4), rows = squirrel->GetIntArg(5);
  // All the cells are handed to Load together with the grid, so they must have been filled in by
  // now.
  const bool loaded = LoadNamed(
      squirrel, picture, [&] { return m_pTexturePool && task->Load(kind, picture, colourKey, columns, rows, cells); });
  return PushBool(squirrel, _Install(squirrel->GetIntArg(0), task, loaded));
}

// A picture named that cannot be read is told and left out, and the answer is false; the
// particles of the pictures that loaded take the id, which keeps what it held when none did.
int CGameScript::LoadParticleSprite(CSquirrel* squirrel) {
  using Task = CGameScript_ParticleSpriteTask;
  const int id = squirrel->GetIntArg(0);
  std::string files[Task::kImageCount];
  // The file names follow the id, so picture 0 is argument 1.
  for (int i = 0; i < Task::kImageCount; ++i) files[i] = squirrel->GetStringArg(1 + i);
  const int direction = squirrel->GetIntArg(6), speed = squirrel->GetIntArg(7), rate = squirrel->GetIntArg(8);
  // The screen size comes from the configuration; without one the task is made with a size of 0 by
  // 0.
  const int width = m_pConfig ? m_pConfig->m_ScreenWidth : 0, height = m_pConfig ? m_pConfig->m_ScreenHeight : 0;
  auto* task = new Task(m_pTexturePool, width, height);
  if (!task) return PushBool(squirrel, false);
  if (m_pTexturePool) task->Load(files, direction, speed, rate);
  // `named` is set by any name given, `shown` by any picture that loaded, and `complete` is
  // cleared by any named picture that did not. With two names of which one fails, the emitter is
  // installed with the other picture and the script still gets false.
  bool named = false, shown = false, complete = true;
  for (int i = 0; i < Task::kImageCount; ++i) {
    if (files[i].empty()) continue;  // an empty name leaves that picture out
    named = true;
    // The outcome is asked picture by picture, because one result for the whole load could not
    // tell which file to report.
    if (task->HasImage(i)) {
      shown = true;
    } else {
      squirrel->ReportAtCaller("%s cannot be loaded", files[i].c_str());
      complete = false;
    }
  }
  // `complete` is still true in this case, but `shown` is false, so _Install refuses the task and
  // the answer is false.
  if (!named) squirrel->ReportAtCaller("no file is named: nothing is loaded");
  // _Install must stand on the left: with the operands swapped, an incomplete load would skip it,
  // and the task would be neither installed nor deleted.
  return PushBool(squirrel, _Install(id, task, shown) && complete);
}

// Registered under the release names of all four sprite kinds, so ReleaseSprite called with a
// button's id releases the button. Sounds are reached by ReleaseSound, which adds their offset.
int CGameScript::ReleaseSprite(CSquirrel* squirrel) {
  _ReleaseSpriteById(squirrel->GetIntArg(0));
  return 0;
}

// The functions every sprite kind shares.

template <class Task>
int CGameScript::_IsEnable(CSquirrel* squirrel) {
  // This is how a script can tell a free id from an object whose values happen to be 0, since the
  // getters answer 0 for both. It is true only for an object of the kind asked about.
  return PushBool(squirrel, _FindArg<Task>(squirrel) != nullptr);
}

// The setters that follow share one pattern: an id that holds no object of the kind drops the call
// without a report, and the script gets no value back.
template <class Task>
int CGameScript::_SetPos(CSquirrel* squirrel) {
  const int x = squirrel->GetIntArg(1), y = squirrel->GetIntArg(2);
  if (Task* task = _FindArg<Task>(squirrel)) task->SetPosition(x, y);
  return 0;
}

template <class Task>
int CGameScript::_SetBright(CSquirrel* squirrel) {
  // The value is limited before it is stored, so the form holds the limited number and the
  // matching getter reads that one.
  const int bright = ClampBright(squirrel->GetIntArg(1));
  if (Task* task = _FindArg<Task>(squirrel)) task->m_Form.bright = bright;
  return 0;
}

template <class Task>
int CGameScript::_SetScale(CSquirrel* squirrel) {
  const float scaleX = squirrel->GetFloatArg(1), scaleY = squirrel->GetFloatArg(2);
  const int centreX = squirrel->GetIntArg(3), centreY = squirrel->GetIntArg(4);
  // Both factors and their centre are replaced together. A script that wants to change one of them
  // has to pass the others again, for instance from the getters.
  if (Task* task = _FindArg<Task>(squirrel)) {
    SCRIPT_SPRITE_FORM& form = task->m_Form;
    form.scaleX = scaleX;
    form.scaleY = scaleY;
    form.scaleCenterX = centreX;
    form.scaleCenterY = centreY;
  }
  return 0;
}

// As with the scale, one call replaces the three angles and the centre. The rotation centre has
// fields of its own and may differ from the scale centre.
template <class Task>
int CGameScript::_SetRotate(CSquirrel* squirrel) {
  const int x = squirrel->GetIntArg(1), y = squirrel->GetIntArg(2), z = squirrel->GetIntArg(3);
  const int centreX = squirrel->GetIntArg(4), centreY = squirrel->GetIntArg(5);
  if (Task* task = _FindArg<Task>(squirrel)) {
    SCRIPT_SPRITE_FORM& form = task->m_Form;
    form.rotateX = x;
    form.rotateY = y;
    form.rotateZ = z;
    form.rotateCenterX = centreX;
    form.rotateCenterY = centreY;
  }
  return 0;
}

// Registered for plain and divided sprites only. Task must have an m_Linear member for this and
// for _IsLinear.
template <class Task>
int CGameScript::_SetLinear(CSquirrel* squirrel) {
  const bool linear = squirrel->GetBoolArg(1);
  if (Task* task = _FindArg<Task>(squirrel)) task->m_Linear = linear;
  return 0;
}

template <class Task>
int CGameScript::_IsLinear(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  // False means either that the setting is off or that the id holds no such sprite.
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

// The field is a template argument, so one body serves every whole-number member of the form, and
// each getter is still a separate function for the table.
template <class Task, int SCRIPT_SPRITE_FORM::*Field>
int CGameScript::_GetFormInt(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  return PushInt(squirrel, task ? task->m_Form.*Field : 0);
}

// A missing object gives a scale of 0.0, not the 1.0 of an unscaled picture, so a script that
// multiplies by the answer should ask IsEnable first.
template <class Task, float SCRIPT_SPRITE_FORM::*Field>
int CGameScript::_GetFormFloat(CSquirrel* squirrel) {
  Task* task = _FindArg<Task>(squirrel);
  return PushFloat(squirrel, task ? task->m_Form.*Field : 0.0f);
}

// Chooses the cell by column and row, not by one running number. GetDivideSpriteNumX and
// GetDivideSpriteNumY read the same two fields back.
int CGameScript::SetDivideSpriteNum(CSquirrel* squirrel) {
  const int column = squirrel->GetIntArg(1), row = squirrel->GetIntArg(2);
  if (auto* task = _FindArg<CGameScript_DivideSpriteTask>(squirrel)) {
    task->m_CellColumn = column;
    task->m_CellRow = row;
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
  // _CursorPass reads this flag. With it off, the button gets no cursor, yet its area still takes
  // the cursor from the buttons loaded after it.
  const bool intersect = squirrel->GetBoolArg(1);
  auto* task = _FindArg<CGameScript_ButtonSpriteTask>(squirrel);
  if (task && task->GetButton()) task->m_Intersect = intersect;
  return 0;
}

int CGameScript::GetButtonSpriteEnableIntersect(CSquirrel* squirrel) {
  auto* task = _FindArg<CGameScript_ButtonSpriteTask>(squirrel);
  // The setter changes nothing on a sprite without a button, so the getter tests for the button
  // too and does not answer with the flag alone.
  return PushBool(squirrel, task && task->GetButton() && task->m_Intersect);
}

// The button operation is a template argument, so Check, Uncheck and Disable share this body. The
// script is not told whether a button was found.
template <void (IButton::*Action)()>
int CGameScript::_ButtonAction(CSquirrel* squirrel) {
  if (IButton* button = _FindButton(squirrel)) (button->*Action)();
  return 0;
}

// The button got its cursor for this frame in _CursorPass, before the script woke, so what is
// asked here already takes the current mouse position into account.
template <bool (IButton::*Query)()>
int CGameScript::_ButtonQuery(CSquirrel* squirrel) {
  IButton* button = _FindButton(squirrel);
  return PushBool(squirrel, button && (button->*Query)());
}

// Tests a point the script chooses, which need not be the cursor. For that reason the mouse and
// the result of _CursorPass play no part.
int CGameScript::IsIntersectButtonSprite(CSquirrel* squirrel) {
  const int x = squirrel->GetIntArg(1), y = squirrel->GetIntArg(2);
  IButton* button = _FindButton(squirrel);
  return PushBool(squirrel, button && button->IsActiveHit(x, y));
}

// The emitter keeps its brightness in m_Bright and not in a sprite form, so the shared _SetBright
// does not fit it. The same limit is applied.
int CGameScript::SetParticleSpriteBright(CSquirrel* squirrel) {
  const int bright = ClampBright(squirrel->GetIntArg(1));
  if (auto* task = _FindArg<CGameScript_ParticleSpriteTask>(squirrel)) task->m_Bright = bright;
  return 0;
}

// Sounds.

int CGameScript::LoadSound(CSquirrel* squirrel) {
  auto* task = new CGameScript_SoundTask();
  if (!task) return PushBool(squirrel, false);
  // The kind decides which of the configured volumes reaches the sound: _SetMasterVolume compares
  // it with the kind being changed and passes over the others.
  task->m_Kind = squirrel->GetIntArg(2);
  const std::string sound = squirrel->GetStringArg(1);
  const bool loaded = LoadNamed(squirrel, sound, [&] { return task->m_Sound.Open(sound); });
  // Only an opened sound gets its volume, and it gets it before _Install makes the id known, so
  // the script cannot start it at another level.
  if (loaded) task->ApplyVolume();
  // The offset keeps sound 1, task 100001, from replacing sprite 1 when it is installed.
  return PushBool(squirrel, _Install(squirrel->GetIntArg(0) + kSoundIdOffset, task, loaded));
}

int CGameScript::ReleaseSound(CSquirrel* squirrel) {
  // Once the offset is added, a sound is released like a sprite, since _ReleaseSpriteById marks
  // the sound pool too.
  _ReleaseSpriteById(squirrel->GetIntArg(0) + kSoundIdOffset);
  return 0;
}

int CGameScript::PlaySound(CSquirrel* squirrel) {
  const int count = squirrel->GetIntArg(1);
  const float start = squirrel->GetFloatArg(2);
  CGameScript_SoundTask* task = _FindSound(squirrel);
  // The start is read as a float and widened for the sound. The answer is false both for a missing
  // sound and for one that does not start.
  return PushBool(squirrel, task && task->m_Sound.PlayLoop(count, double(start)));
}

// Serves commands such as Stop as well as questions such as IsPlay, as they have the same
// signature. A missing sound answers false to either.
template <bool (CSoundEx::*Operation)()>
int CGameScript::_SoundBool(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && (task->m_Sound.*Operation)());
}

// Has one argument more than PlaySound: the fade sits between the count and the start, which moves
// the start to argument 3.
int CGameScript::FadeInSound(CSquirrel* squirrel) {
  const int count = squirrel->GetIntArg(1), fade = squirrel->GetIntArg(2);
  const float start = squirrel->GetFloatArg(3);
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.PlayFadeIn(count, fade, double(start)));
}

int CGameScript::FadeOutSound(CSquirrel* squirrel) {
  const int fade = squirrel->GetIntArg(1);
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.StopFadeOut(fade));
}

int CGameScript::FadeVolumeSound(CSquirrel* squirrel) {
  const int volume = squirrel->GetIntArg(1), fade = squirrel->GetIntArg(2);
  if (CGameScript_SoundTask* task = _FindSound(squirrel)) {
    // The script's 80 becomes 800 on the sound's scale. It is stored before EffectiveVolume is
    // asked, so that the fade's target can follow from the new value.
    task->m_OwnVolume = volume * kVolumeScale;
    task->m_Sound.FadeVolume(task->EffectiveVolume(), fade);
  }
  return 0;
}

int CGameScript::FadePanSound(CSquirrel* squirrel) {
  const int pan = squirrel->GetIntArg(1), fade = squirrel->GetIntArg(2);
  // Pan uses the same factor of ten as the volumes, so 50 becomes 500. There is no master value to
  // mix in, and the number goes straight to the sound.
  if (CGameScript_SoundTask* task = _FindSound(squirrel)) task->m_Sound.FadePan(pan * kVolumeScale, fade);
  return 0;
}

int CGameScript::SetCurrentPosSound(CSquirrel* squirrel) {
  const float position = squirrel->GetFloatArg(1);
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.SetPosition(double(position)));
}

int CGameScript::GetCurrentPosSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  // The sound's position is a double and is narrowed to the script's float. A missing sound reads
  // as 0.0, the same as one at its start.
  return PushFloat(squirrel, task ? float(task->m_Sound.GetPosition()) : 0.0f);
}

int CGameScript::SetVolumeSound(CSquirrel* squirrel) {
  const int volume = squirrel->GetIntArg(1);
  CGameScript_SoundTask* task = _FindSound(squirrel);
  if (!task) return PushBool(squirrel, false);
  // The own volume is kept in the task as well, so that a later change of the master volume can be
  // applied without losing what the script asked for.
  task->m_OwnVolume = volume * kVolumeScale;
  return PushBool(squirrel, task->m_Sound.SetVolumeLinear(task->EffectiveVolume()));
}

int CGameScript::GetVolumeSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  // The sound itself is asked, not m_OwnVolume. The answer goes back to the effective volume that
  // was applied and can differ from the number the script set. The division drops the remainder:
  // 805 gives 80.
  return PushInt(squirrel, task ? task->m_Sound.GetVolumeLinear() / kVolumeScale : 0);
}

int CGameScript::SetPanSound(CSquirrel* squirrel) {
  const int pan = squirrel->GetIntArg(1);
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.SetPanLinear(pan * kVolumeScale));
}

int CGameScript::GetPanSound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  // Division rounds towards zero on both sides of the centre: 455 gives 45 and -455 gives -45.
  return PushInt(squirrel, task ? task->m_Sound.GetPanLinear() / kVolumeScale : 0);
}

int CGameScript::SetFrequencySound(CSquirrel* squirrel) {
  const int frequency = squirrel->GetIntArg(1);
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushBool(squirrel, task && task->m_Sound.SetFrequency(DWORD(frequency)));
}

// A missing sound gives 0, so a script should not take 0 as a frequency to set again.
int CGameScript::GetFrequencySound(CSquirrel* squirrel) {
  CGameScript_SoundTask* task = _FindSound(squirrel);
  return PushInt(squirrel, task ? int(task->m_Sound.GetFrequency()) : 0);
}

// Input.

int CGameScript::IsPushKey(CSquirrel* squirrel) {
  // The script names the key, and FindKeyCode turns the name into the code the keyboard is asked
  // about. The mode is the second argument.
  return PushBool(squirrel,
                  AskByMode(m_pKeyboard, FindKeyCode(squirrel->GetStringArg(0)), squirrel->GetIntArg(1)));
}

template <bool (Mouse::*Down)(), bool (Mouse::*Push)(), bool (Mouse::*Release)()>
int CGameScript::_IsPushMouseButton(CSquirrel* squirrel) {
  // The order must be that of AskByMode, because the mode is used as the index: 0 held, 1 pushed,
  // 2 released.
  bool (Mouse::*const queries[])() = {Down, Push, Release};
  const int mode = squirrel->GetIntArg(0);
  // The tests for the mouse and the range come before the indexing in the && chain, so mode 3 or
  // -1 ends as false without touching the array.
  return PushBool(squirrel, m_pMouse && mode >= 0 && mode <= 2 && (m_pMouse->*queries[mode])());
}

// Without a mouse the script sees 0, a real place on the screen, while _CursorPass uses a position
// off the screen in the same case.
int CGameScript::GetMousePosX(CSquirrel* squirrel) { return PushInt(squirrel, m_pMouse ? m_pMouse->GetPos().x : 0); }

int CGameScript::GetMousePosY(CSquirrel* squirrel) { return PushInt(squirrel, m_pMouse ? m_pMouse->GetPos().y : 0); }

int CGameScript::IsPushGameKey(CSquirrel* squirrel) {
  // Same modes as IsPushKey, but the name is looked up among the game keys and the virtual keys
  // are asked in place of the keyboard.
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
  // The remainder gives 0 to n - 1, so an argument of 6 yields 0 to 5 and never 6. Zero is
  // answered apart, since a remainder by zero is undefined.
  return PushInt(squirrel, n == 0 ? 0 : int(ScriptRandom().GetRandom() % n));
}

int CGameScript::GetSin(CSquirrel* squirrel) {
  // The table's values are whole numbers in which 65536 stands for 1.0, so an entry of 32768
  // reaches the script as 0.5. The cast comes before the division, which would otherwise be lost
  // to whole numbers.
  return PushFloat(squirrel, float(CSinTable::Sin(squirrel->GetIntArg(0))) / 65536.0f);
}

// Scaled in the same way as GetSin, so the two can be used together for a point on a circle.
int CGameScript::GetCos(CSquirrel* squirrel) {
  return PushFloat(squirrel, float(CSinTable::Cos(squirrel->GetIntArg(0))) / 65536.0f);
}

int CGameScript::CreateCounter(CSquirrel* squirrel) {
  Base::Math::ICounter* counter = NewCounter(squirrel->GetIntArg(1));
  // An unknown kind gives null and leaves the id's present counter alone. A known kind passes the
  // new counter to m_Counters, which deletes the old one under that id.
  if (counter) _InsertCounter(squirrel->GetIntArg(0), counter);
  return PushBool(squirrel, counter != nullptr);
}

// An id without a counter is no error: nothing matches and nothing changes.
int CGameScript::ReleaseCounter(CSquirrel* squirrel) {
  _EraseCounter(squirrel->GetIntArg(0));
  return 0;
}

// The script counts the values from start to end inclusive; the counter counts the steps.
int CGameScript::SetCounter(CSquirrel* squirrel) {
  const int id = squirrel->GetIntArg(0), start = squirrel->GetIntArg(1), end = squirrel->GetIntArg(2);
  const int values = squirrel->GetIntArg(3);
  if (Base::Math::ICounter* counter = _FindCounter(id)) {
    // Eleven values from 0 to 10 have ten steps between them, so 11 becomes 10, and a negative
    // count is shortened the same way, -11 to -10. The counts 1, 0 and -1 pass unchanged, so 1 and
    // -1 are not turned into 0 steps.
    const int steps = values > 1 ? values - 1 : values < -1 ? values + 1 : values;
    counter->Set(start, end, steps);
  }
  return 0;
}

// Update does not advance the counters; the script names the position each time it asks. A counter
// can so be read in any order or twice at the same place.
int CGameScript::GetCounterValue(CSquirrel* squirrel) {
  const int id = squirrel->GetIntArg(0), position = squirrel->GetIntArg(1);
  Base::Math::ICounter* counter = _FindCounter(id);
  // The 0 of a missing counter looks like a counted 0, and there is no function to ask whether an
  // id holds one.
  if (!counter) return PushInt(squirrel, 0);
  // The position has to be set before GetValue, which takes no argument and answers for the
  // counter's current place.
  counter->SetPosition(position);
  return PushInt(squirrel, counter->GetValue());
}

void CGameScript::RegisterFunctions() {
  using S = CGameScript_SpriteTask;
  using D = CGameScript_DivideSpriteTask;
  using B = CGameScript_ButtonSpriteTask;
  using P = CGameScript_ParticleSpriteTask;
  using F = SCRIPT_SPRITE_FORM;
  using Native = int (CGameScript::*)(CSquirrel*);
  // Built once for the process and shared by all script scenes. It can be, as it holds only names,
  // member pointers and counts; the object is passed separately below.
  static const struct {
    // The name scripts call. Two names may lead to one function, as the release functions and the
    // two EnableIntersect setters of the buttons do.
    const char* name;
    Native function;
    // Counts the script's arguments from index 0, so it must be one more than the highest index
    // the function reads. A new argument in a function has to be added here too.
    int argumentCount;
  } kFunctions[] = {
      {"Suspend", &CGameScript::Suspend, 0},
      {"MessageBox", &CGameScript::MessageBox, 4},
      {"LoadSprite", &CGameScript::LoadSprite, 3},
      {"ReleaseSprite", &CGameScript::ReleaseSprite, 1},
      {"IsEnableSprite", &CGameScript::_IsEnable<S>, 1},
      {"SetSpriteLinear", &CGameScript::_SetLinear<S>, 2},
      {"SetSpritePos", &CGameScript::_SetPos<S>, 3},
      {"SetSpriteBright", &CGameScript::_SetBright<S>, 2},
      {"SetSpriteScale", &CGameScript::_SetScale<S>, 5},
      {"SetSpriteRotate", &CGameScript::_SetRotate<S>, 6},
      {"IsSpriteLinear", &CGameScript::_IsLinear<S>, 1},
      {"GetSpriteWidth", &CGameScript::_GetWidth<S>, 1},
      {"GetSpriteHeight", &CGameScript::_GetHeight<S>, 1},
      {"GetSpritePosX", &CGameScript::_GetPosX<S>, 1},
      {"GetSpritePosY", &CGameScript::_GetPosY<S>, 1},
      {"GetSpriteBright", &CGameScript::_GetFormInt<S, &F::bright>, 1},
      {"GetSpriteScaleX", &CGameScript::_GetFormFloat<S, &F::scaleX>, 1},
      {"GetSpriteScaleY", &CGameScript::_GetFormFloat<S, &F::scaleY>, 1},
      {"GetSpriteScaleCenterX", &CGameScript::_GetFormInt<S, &F::scaleCenterX>, 1},
      {"GetSpriteScaleCenterY", &CGameScript::_GetFormInt<S, &F::scaleCenterY>, 1},
      {"GetSpriteRotateX", &CGameScript::_GetFormInt<S, &F::rotateX>, 1},
      {"GetSpriteRotateY", &CGameScript::_GetFormInt<S, &F::rotateY>, 1},
      {"GetSpriteRotateZ", &CGameScript::_GetFormInt<S, &F::rotateZ>, 1},
      {"GetSpriteRotateCenterX", &CGameScript::_GetFormInt<S, &F::rotateCenterX>, 1},
      {"GetSpriteRotateCenterY", &CGameScript::_GetFormInt<S, &F::rotateCenterY>, 1},
      {"LoadDivideSprite", &CGameScript::LoadDivideSprite, 5},
      {"ReleaseDivideSprite", &CGameScript::ReleaseSprite, 1},
      {"IsEnableDivideSprite", &CGameScript::_IsEnable<D>, 1},
      {"SetDivideSpriteNum", &CGameScript::SetDivideSpriteNum, 3},
      {"SetDivideSpriteLinear", &CGameScript::_SetLinear<D>, 2},
      {"SetDivideSpritePos", &CGameScript::_SetPos<D>, 3},
      {"SetDivideSpriteBright", &CGameScript::_SetBright<D>, 2},
      {"SetDivideSpriteScale", &CGameScript::_SetScale<D>, 5},
      {"SetDivideSpriteRotate", &CGameScript::_SetRotate<D>, 6},
      {"GetDivideSpriteNumX", &CGameScript::GetDivideSpriteNumX, 1},
      {"GetDivideSpriteNumY", &CGameScript::GetDivideSpriteNumY, 1},
      {"IsDivideSpriteLinear", &CGameScript::_IsLinear<D>, 1},
      {"GetDivideSpriteWidth", &CGameScript::_GetWidth<D>, 1},
      {"GetDivideSpriteHeight", &CGameScript::_GetHeight<D>, 1},
      {"GetDivideSpritePosX", &CGameScript::_GetPosX<D>, 1},
      {"GetDivideSpritePosY", &CGameScript::_GetPosY<D>, 1},
      {"GetDivideSpriteBright", &CGameScript::_GetFormInt<D, &F::bright>, 1},
      {"GetDivideSpriteScaleX", &CGameScript::_GetFormFloat<D, &F::scaleX>, 1},
      {"GetDivideSpriteScaleY", &CGameScript::_GetFormFloat<D, &F::scaleY>, 1},
      {"GetDivideSpriteScaleCenterX", &CGameScript::_GetFormInt<D, &F::scaleCenterX>, 1},
      {"GetDivideSpriteScaleCenterY", &CGameScript::_GetFormInt<D, &F::scaleCenterY>, 1},
      {"GetDivideSpriteRotateX", &CGameScript::_GetFormInt<D, &F::rotateX>, 1},
      {"GetDivideSpriteRotateY", &CGameScript::_GetFormInt<D, &F::rotateY>, 1},
      {"GetDivideSpriteRotateZ", &CGameScript::_GetFormInt<D, &F::rotateZ>, 1},
      {"GetDivideSpriteRotateCenterX", &CGameScript::_GetFormInt<D, &F::rotateCenterX>, 1},
      {"GetDivideSpriteRotateCenterY", &CGameScript::_GetFormInt<D, &F::rotateCenterY>, 1},
      {"LoadButtonSprite", &CGameScript::LoadButtonSprite, 16},
      {"ReleaseButtonSprite", &CGameScript::ReleaseSprite, 1},
      {"IsEnableButtonSprite", &CGameScript::_IsEnable<B>, 1},
      {"SetButtonSpriteEnableIntersect", &CGameScript::SetButtonSpriteEnableIntersect, 2},
      {"GetButtonSpriteEnableIntersect", &CGameScript::GetButtonSpriteEnableIntersect, 1},
      {"SetButtonSpriteEnableIntersectModeAlpha", &CGameScript::SetButtonSpriteEnableIntersect, 2},
      {"PushDownButtonSprite", &CGameScript::_ButtonAction<&IButton::Check>, 1},
      {"PushUpButtonSprite", &CGameScript::_ButtonAction<&IButton::Uncheck>, 1},
      {"DisableButtonSprite", &CGameScript::_ButtonAction<&IButton::Disable>, 1},
      {"IsIntersectButtonSprite", &CGameScript::IsIntersectButtonSprite, 3},
      {"IsIntersectMouseButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsOver>, 1},
      {"IsIntersectMouseButtonSpriteFirst", &CGameScript::_ButtonQuery<&IButton::IsEnter>, 1},
      {"IsPushButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsCheck>, 1},
      {"IsPushDownButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsOnCheck>, 1},
      {"IsPushUpButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsOnUncheck>, 1},
      {"IsDisableButtonSprite", &CGameScript::_ButtonQuery<&IButton::IsDisable>, 1},
      {"SetButtonSpritePos", &CGameScript::_SetPos<B>, 3},
      {"SetButtonSpriteBright", &CGameScript::_SetBright<B>, 2},
      {"SetButtonSpriteScale", &CGameScript::_SetScale<B>, 5},
      {"SetButtonSpriteRotate", &CGameScript::_SetRotate<B>, 6},
      {"GetButtonSpriteWidth", &CGameScript::_GetWidth<B>, 1},
      {"GetButtonSpriteHeight", &CGameScript::_GetHeight<B>, 1},
      {"GetButtonSpritePosX", &CGameScript::_GetPosX<B>, 1},
      {"GetButtonSpritePosY", &CGameScript::_GetPosY<B>, 1},
      {"GetButtonSpriteBright", &CGameScript::_GetFormInt<B, &F::bright>, 1},
      {"GetButtonSpriteScaleX", &CGameScript::_GetFormFloat<B, &F::scaleX>, 1},
      {"GetButtonSpriteScaleY", &CGameScript::_GetFormFloat<B, &F::scaleY>, 1},
      {"GetButtonSpriteScaleCenterX", &CGameScript::_GetFormInt<B, &F::scaleCenterX>, 1},
      {"GetButtonSpriteScaleCenterY", &CGameScript::_GetFormInt<B, &F::scaleCenterY>, 1},
      {"GetButtonSpriteRotateX", &CGameScript::_GetFormInt<B, &F::rotateX>, 1},
      {"GetButtonSpriteRotateY", &CGameScript::_GetFormInt<B, &F::rotateY>, 1},
      {"GetButtonSpriteRotateZ", &CGameScript::_GetFormInt<B, &F::rotateZ>, 1},
      {"GetButtonSpriteRotateCenterX", &CGameScript::_GetFormInt<B, &F::rotateCenterX>, 1},
      {"GetButtonSpriteRotateCenterY", &CGameScript::_GetFormInt<B, &F::rotateCenterY>, 1},
      {"LoadParticleSprite", &CGameScript::LoadParticleSprite, 9},
      {"ReleaseParticleSprite", &CGameScript::ReleaseSprite, 1},
      {"IsEnableParticleSprite", &CGameScript::_IsEnable<P>, 1},
      {"SetParticleSpriteBright", &CGameScript::SetParticleSpriteBright, 2},
      {"LoadSound", &CGameScript::LoadSound, 3},
      {"ReleaseSound", &CGameScript::ReleaseSound, 1},
      {"PlaySound", &CGameScript::PlaySound, 3},
      {"StopSound", &CGameScript::_SoundBool<&CSoundEx::Stop>, 1},
      {"PauseSound", &CGameScript::_SoundBool<&CSoundEx::Pause>, 1},
      {"ReplaySound", &CGameScript::_SoundBool<&CSoundEx::Replay>, 1},
      {"FadeInSound", &CGameScript::FadeInSound, 4},
      {"FadeOutSound", &CGameScript::FadeOutSound, 2},
      {"FadeVolumeSound", &CGameScript::FadeVolumeSound, 3},
      {"FadePanSound", &CGameScript::FadePanSound, 3},
      {"SetCurrentPosSound", &CGameScript::SetCurrentPosSound, 2},
      {"GetCurrentPosSound", &CGameScript::GetCurrentPosSound, 1},
      {"SetVolumeSound", &CGameScript::SetVolumeSound, 2},
      {"GetVolumeSound", &CGameScript::GetVolumeSound, 1},
      {"SetPanSound", &CGameScript::SetPanSound, 2},
      {"GetPanSound", &CGameScript::GetPanSound, 1},
      {"SetFrequencySound", &CGameScript::SetFrequencySound, 2},
      {"GetFrequencySound", &CGameScript::GetFrequencySound, 1},
      {"IsPlaySound", &CGameScript::_SoundBool<&CSoundEx::IsPlay>, 1},
      {"IsPauseSound", &CGameScript::_SoundBool<&CSoundEx::IsPause>, 1},
      {"IsLoopSound", &CGameScript::_SoundBool<&CSoundEx::IsLoop>, 1},
      {"IsPushKey", &CGameScript::IsPushKey, 2},
      {"IsPushLButton", &CGameScript::_IsPushMouseButton<&Mouse::IsDownL, &Mouse::IsPushL, &Mouse::IsReleaseL>, 1},
      {"IsPushRButton", &CGameScript::_IsPushMouseButton<&Mouse::IsDownR, &Mouse::IsPushR, &Mouse::IsReleaseR>, 1},
      {"IsPushMButton", &CGameScript::_IsPushMouseButton<&Mouse::IsDownM, &Mouse::IsPushM, &Mouse::IsReleaseM>, 1},
      {"GetMousePosX", &CGameScript::GetMousePosX, 0},
      {"GetMousePosY", &CGameScript::GetMousePosY, 0},
      {"IsPushGameKey", &CGameScript::IsPushGameKey, 2},
      {"SetGuardMouse", &CGameScript::SetGuardMouse, 1},
      {"IsGuardMouse", &CGameScript::IsGuardMouse, 0},
      {"GetRandom", &CGameScript::GetRandom, 1},
      {"GetSin", &CGameScript::GetSin, 1},
      {"GetCos", &CGameScript::GetCos, 1},
      {"CreateCounter", &CGameScript::CreateCounter, 2},
      {"ReleaseCounter", &CGameScript::ReleaseCounter, 1},
      {"SetCounter", &CGameScript::SetCounter, 4},
      {"GetCounterValue", &CGameScript::GetCounterValue, 2},
  };
  // Every entry is bound to this one object, which is why the destructor closes the VM before it
  // releases anything the functions work on.
  for (const auto& function : kFunctions)
    m_Squirrel.RegisterMemberFunction(function.name, function.function, this, function.argumentCount);
}

}  // namespace VostGameSDK4th::GameFrameWithScript
