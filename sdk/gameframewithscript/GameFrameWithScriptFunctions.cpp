// The frame's global script functions: moves between its scenes by name, and the configuration's
// and game data's arrays read and written by index.
#include "sdk/gameframewithscript/GameFrameWithScript.h"
#include "sdk/gameframewithscript/ScriptResults.h"

namespace VostGameSDK4th::GameFrameWithScript {

using GameBase::CSquirrel;
using GameLibrary::CConfigData;
using GameLibrary::CGameData;

namespace {

// Scripts pass any index: outside its array a write is dropped and a read gives 0 or "".
template <class Value>
bool InRange(const std::vector<Value>& array, int index) {
  // With four elements the indices 0 to 3 pass, while 4 and -1 fail, and an empty array passes
  // none. The sign is tested first so that the cast to size_t is only made of a value that is not
  // negative.
  return index >= 0 && size_t(index) < array.size();
}

// The element type picks the overload, so _GetData and _SetData can each have one body for number
// arrays and string arrays alike. An array of a third type would need its own pair here.
int PushValue(CSquirrel* squirrel, int value) { return PushInt(squirrel, value); }
int PushValue(CSquirrel* squirrel, const std::string& value) { return PushString(squirrel, value); }
// The value is written through the reference, straight into the array element that _SetData
// passes.
void ReadValue(CSquirrel* squirrel, int argument, int32_t& value) { value = squirrel->GetIntArg(argument); }
void ReadValue(CSquirrel* squirrel, int argument, std::string& value) { value = squirrel->GetStringArg(argument); }

}  // namespace

// The target is tried as the name of a built-in scene kind first, and only a name that is not
// found goes on as the file of a script scene. A script whose name equals a kind's is therefore
// not reached this way.
int CGameFrameWithScript::_SceneFunction(CSquirrel* squirrel, KindOperation byKind, ScriptOperation byScript) {
  const std::string target = squirrel->GetStringArg(0);
  const int32_t trans = FindTransitionKind(squirrel->GetStringArg(1));
  const int32_t frames = squirrel->GetIntArg(2);
  const int32_t kind = FindExecuteSceneKind(target);
  // Zero counts as a found kind; only a negative result means that the name is none.
  if (kind >= 0)
    (this->*byKind)(kind, trans, frames);
  else
    (this->*byScript)(target, kSceneFunction, trans, frames);
  // To Squirrel a native's 0 means that nothing is returned to the script.
  return 0;
}

// A user scene is given by number, so there is no name to look up and no script scene to fall back
// on.
int CGameFrameWithScript::_UserSceneFunction(CSquirrel* squirrel, KindOperation operation) {
  (this->*operation)(squirrel->GetIntArg(0), FindTransitionKind(squirrel->GetStringArg(1)), squirrel->GetIntArg(2));
  return 0;
}

// The view flag sits between the file and the transition, so the transition and the frames are one
// argument further on than in the other scene functions.
int CGameFrameWithScript::_TalkSceneFunction(CSquirrel* squirrel, bool fast) {
  const std::string file = squirrel->GetStringArg(0);
  const bool playView = squirrel->GetBoolArg(1);
  const int32_t trans = FindTransitionKind(squirrel->GetStringArg(2));
  const int32_t frames = squirrel->GetIntArg(3);
  if (fast)
    _CallFastTalkScene(file, playView, trans, frames);
  else
    _CallTalkScene(file, playView, trans, frames);
  return 0;
}

// The two operations must make the same kind of move, since the script does not learn which of
// them its target chose.
int CGameFrameWithScript::JumpScene(CSquirrel* squirrel) {
  return _SceneFunction(squirrel, &CGameFrameWithScript::_JumpScene, &CGameFrameWithScript::_JumpScriptScene);
}
int CGameFrameWithScript::JumpUserScene(CSquirrel* squirrel) {
  return _UserSceneFunction(squirrel, &CGameFrameWithScript::_JumpUserScene);
}
int CGameFrameWithScript::CallScene(CSquirrel* squirrel) {
  return _SceneFunction(squirrel, &CGameFrameWithScript::_CallScene, &CGameFrameWithScript::_CallScriptScene);
}
int CGameFrameWithScript::CallUserScene(CSquirrel* squirrel) {
  return _UserSceneFunction(squirrel, &CGameFrameWithScript::_CallUserScene);
}
int CGameFrameWithScript::CallTalkScene(CSquirrel* squirrel) { return _TalkSceneFunction(squirrel, false); }
int CGameFrameWithScript::CallFastScene(CSquirrel* squirrel) {
  return _SceneFunction(squirrel, &CGameFrameWithScript::_CallFastScene,
                        &CGameFrameWithScript::_CallFastScriptScene);
}
int CGameFrameWithScript::CallFastUserScene(CSquirrel* squirrel) {
  return _UserSceneFunction(squirrel, &CGameFrameWithScript::_CallFastUserScene);
}
int CGameFrameWithScript::CallFastTalkScene(CSquirrel* squirrel) { return _TalkSceneFunction(squirrel, true); }

// No target is named here, so the transition is argument 0 and the frames argument 1.
int CGameFrameWithScript::ReturnScene(CSquirrel* squirrel) {
  _ReturnScene(FindTransitionKind(squirrel->GetStringArg(0)), squirrel->GetIntArg(1));
  return 0;
}

int CGameFrameWithScript::IsTransition(CSquirrel* squirrel) { return PushBool(squirrel, m_pSceneControl->IsBusy()); }

// Both specialisations have to stand before the table in RegisterFunctions, which instantiates the
// accessors that use them.
template <>
CConfigData& CGameFrameWithScript::_DataHolder<CConfigData>() {
  return m_ConfigData;
}
template <>
CGameData& CGameFrameWithScript::_DataHolder<CGameData>() {
  return m_GameData;
}

// The member pointer is a template argument, so each array gets a function of its own with the
// plain signature that registration needs.
template <class Holder, class Value, std::vector<Value> Holder::*Array>
int CGameFrameWithScript::_SetData(CSquirrel* squirrel) {
  std::vector<Value>& array = _DataHolder<Holder>().*Array;
  const int index = squirrel->GetIntArg(0);
  // The value argument is read only when the index fits.
  if (InRange(array, index)) ReadValue(squirrel, 1, array[size_t(index)]);
  return 0;
}

template <class Holder, class Value, std::vector<Value> Holder::*Array>
int CGameFrameWithScript::_GetData(CSquirrel* squirrel) {
  const std::vector<Value>& array = _DataHolder<Holder>().*Array;
  const int index = squirrel->GetIntArg(0);
  // Value() is 0 for a number array and an empty string for a string array.
  return PushValue(squirrel, InRange(array, index) ? array[size_t(index)] : Value());
}

void CGameFrameWithScript::RegisterFunctions(CSquirrel& squirrel) {
  using F = CGameFrameWithScript;
  using Native = int (F::*)(CSquirrel*);
  using Cfg = CConfigData;
  using Game = CGameData;
  using Str = std::string;
  // The table holds nothing of one frame, so it is built once; the object is added at
  // registration.
  static const struct {
    const char* name;
    Native function;
    // This must cover the highest argument index the function reads: 2 for the array setters
    // (index and value), 1 for the getters.
    int argumentCount;
  } kFunctions[] = {
      {"JumpScene", &F::JumpScene, 3},
      {"JumpUserScene", &F::JumpUserScene, 3},
      {"CallScene", &F::CallScene, 3},
      {"CallUserScene", &F::CallUserScene, 3},
      {"CallTalkScene", &F::CallTalkScene, 4},
      {"CallFastScene", &F::CallFastScene, 3},
      {"CallFastUserScene", &F::CallFastUserScene, 3},
      {"CallFastTalkScene", &F::CallFastTalkScene, 4},
      {"ReturnScene", &F::ReturnScene, 2},
      {"IsTransition", &F::IsTransition, 0},
      {"SetGlobalData", &F::_SetData<Cfg, int32_t, &Cfg::GlobalData>, 2},
      {"GetGlobalData", &F::_GetData<Cfg, int32_t, &Cfg::GlobalData>, 1},
      {"SetGlobalString", &F::_SetData<Cfg, Str, &Cfg::GlobalString>, 2},
      {"GetGlobalString", &F::_GetData<Cfg, Str, &Cfg::GlobalString>, 1},
      {"SetConfigData", &F::_SetData<Cfg, int32_t, &Cfg::ConfigData>, 2},
      {"GetConfigData", &F::_GetData<Cfg, int32_t, &Cfg::ConfigData>, 1},
      {"SetLocalSystemData", &F::_SetData<Game, int32_t, &Game::LocalSystemData>, 2},
      {"GetLocalSystemData", &F::_GetData<Game, int32_t, &Game::LocalSystemData>, 1},
      {"SetLocalSenarioData", &F::_SetData<Game, int32_t, &Game::LocalSenarioData>, 2},
      {"GetLocalSenarioData", &F::_GetData<Game, int32_t, &Game::LocalSenarioData>, 1},
      {"SetLocalSystemString", &F::_SetData<Game, Str, &Game::LocalSystemString>, 2},
      {"GetLocalSystemString", &F::_GetData<Game, Str, &Game::LocalSystemString>, 1},
      {"SetLocalSenarioString", &F::_SetData<Game, Str, &Game::LocalSenarioString>, 2},
      {"GetLocalSenarioString", &F::_GetData<Game, Str, &Game::LocalSenarioString>, 1},
  };
  for (const auto& entry : kFunctions)
    squirrel.RegisterMemberFunction(entry.name, entry.function, this, entry.argumentCount);
}

}  // namespace VostGameSDK4th::GameFrameWithScript
