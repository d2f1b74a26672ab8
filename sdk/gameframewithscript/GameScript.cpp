/*
 * Runs the objects of a script scene frame by frame, unloads and reloads their pictures, and takes
 * them down at the end. A sprite, button, emitter or sound is entered twice, in m_Tasks and in the
 * pool of its kind, so a release has to reach both. Pool entries are first marked dead and leave
 * the pool in the purge that ends Update. Counters are no tasks: they stand in m_Counters, which
 * owns them.
 */
#include "sdk/gameframewithscript/GameScript.h"

#include "sdk/gameframewithscript/FrameInput.h"

namespace VostGameSDK4th::GameFrameWithScript {

CGameScript::~CGameScript() {
  // No script function may run while the objects go.
  m_Squirrel.Close();
  _ReleaseAllTasks();
  _ReleaseAllCounters();
}

// The buttons get the cursor before the script wakes, so its questions about them are answered
// with this frame's state. The tasks follow the script and so show what it has just set.
void CGameScript::Update() {
  _CursorPass();
  m_Squirrel.WakeUp();
  m_Tasks.Update();
  _PurgeAllDead();
}

// In loading order, the first button sprite under the cursor takes it; the ones after it get no
// cursor, whether or not the first may react itself.
void CGameScript::_CursorPass() {
  const POINT cursor = m_pMouse ? m_pMouse->GetPos() : POINT{kOffScreen, kOffScreen};
  const bool pushed = m_pVirtualKey && m_pVirtualKey->IsPush(kGameKeyOk);
  bool taken = false;
  for (const auto* entry : m_ButtonSprites.GetEntries()) {
    GameBase::IButton* button = entry->task->GetButton();
    if (!button) continue;
    if (!taken && entry->task->m_Intersect)
      button->UpdateCursor(cursor.x, cursor.y, pushed);
    else
      button->UpdateCursor(kOffScreen, kOffScreen, false);
    // The right and bottom edges lie outside: a button from 10 to 20 is hit at 10 and at 19, not
    // at 20.
    const RECT hit = button->GetHitRect();
    if (cursor.x >= hit.left && cursor.x < hit.right && cursor.y >= hit.top && cursor.y < hit.bottom) taken = true;
  }
}

void CGameScript::Suspend() {
  if (m_pTexturePool) m_pTexturePool->UnloadAll();
  m_PicturesUnloaded = m_pTexturePool != nullptr;
  m_Tasks.Suspend();
}

void CGameScript::Resume() {
  // The flag is set only when Suspend found a pool, so the pointer needs no test here.
  if (m_PicturesUnloaded) m_pTexturePool->ReloadAll();
  m_PicturesUnloaded = false;
  m_Tasks.Resume();
}

template <>
CGameScript_TaskPool<CGameScript_SpriteTask>& CGameScript::_Pool() {
  return m_Sprites;
}
template <>
CGameScript_TaskPool<CGameScript_DivideSpriteTask>& CGameScript::_Pool() {
  return m_DivideSprites;
}
template <>
CGameScript_TaskPool<CGameScript_ButtonSpriteTask>& CGameScript::_Pool() {
  return m_ButtonSprites;
}
template <>
CGameScript_TaskPool<CGameScript_ParticleSpriteTask>& CGameScript::_Pool() {
  return m_ParticleSprites;
}
template <>
CGameScript_TaskPool<CGameScript_SoundTask>& CGameScript::_Pool() {
  return m_Sounds;
}

// The caller need not know the kind, as every pool is asked to mark the id.
void CGameScript::_ReleaseSpriteById(int taskId) {
  m_Tasks.KillTaskById(taskId);
  m_Sprites.MarkDead(taskId);
  m_DivideSprites.MarkDead(taskId);
  m_ButtonSprites.MarkDead(taskId);
  m_ParticleSprites.MarkDead(taskId);
  m_Sounds.MarkDead(taskId);
}

void CGameScript::_PurgeAllDead() {
  m_Sprites.PurgeDead();
  m_DivideSprites.PurgeDead();
  m_ButtonSprites.PurgeDead();
  m_ParticleSprites.PurgeDead();
  m_Sounds.PurgeDead();
}

void CGameScript::_ReleaseAllTasks() {
  m_Tasks.Clear();
  m_Sprites.MarkAllDead();
  m_DivideSprites.MarkAllDead();
  m_ButtonSprites.MarkAllDead();
  m_ParticleSprites.MarkAllDead();
  m_Sounds.MarkAllDead();
}

void CGameScript::_SetMasterVolume(int kind, int volume) {
  for (const auto* entry : m_Sounds.GetEntries())
    if (entry->task->m_Kind == kind) entry->task->SetMasterVolume(volume);
}

Base::Math::ICounter* CGameScript::_FindCounter(int id) {
  for (const SCRIPT_COUNTER_ENTRY& entry : m_Counters)
    if (entry.id == id) return entry.counter;
  return nullptr;
}

void CGameScript::_EraseCounter(int id) {
  std::erase_if(m_Counters, [id](const SCRIPT_COUNTER_ENTRY& entry) {
    if (entry.id != id) return false;
    delete entry.counter;
    return true;
  });
}

void CGameScript::_InsertCounter(int id, Base::Math::ICounter* counter) {
  // Erasing first keeps one counter per id and frees the one replaced.
  _EraseCounter(id);
  m_Counters.push_back(SCRIPT_COUNTER_ENTRY{id, counter});
}

void CGameScript::_ReleaseAllCounters() {
  for (const SCRIPT_COUNTER_ENTRY& entry : m_Counters) delete entry.counter;
  m_Counters.clear();
}

}  // namespace VostGameSDK4th::GameFrameWithScript
