// The story sub-scene in which a battle script plays: the talk scene reduced to reading and
// advancing text, the message window in its battle layout, a status panel with the two battle
// values, and the battle's damage applied once when the script ends.
#pragma once

#include "game/battle/BattleStatusPanel.h"
#include "game/scene/StorySubScene.h"

namespace Velmora {

class CGameRPGTalkScene : public CStorySubScene {
 public:
  // `playView`: the scene-replay talk manager in place of the main one.
  explicit CGameRPGTalkScene(bool playView) : CStorySubScene(playView) {}
  CGameRPGTalkScene(const CGameRPGTalkScene&) = delete;
  CGameRPGTalkScene& operator=(const CGameRPGTalkScene&) = delete;

  void Initialize() override { _Create(); }
  void Update() override;
  void Draw() override;

  // 0 from a first battle value of 95 up, 1 from 1 to 94, 2 at 0 or below.
  int GetLayout() const { return m_Layout; }
  int GetBattleValue1() const { return m_BattleValue1; }
  int GetBattleValue2() const { return m_BattleValue2; }

 private:
  void _Create();
  void _ShowBattleWindow(bool layoutChanged);
  void _ApplyDamage();
  void _StopVoicesOnLeave() override;

  CBattleStatusPanel m_Status;
  int m_BattleValue1 = 0, m_BattleValue2 = 0;
  int m_Layout = -1;
  bool m_DamageApplied = false;
};

}  // namespace Velmora
