// The five slash cut-in sequences, effect kinds 0 to 4.
#pragma once

#include "sdk/gamelibrary/cg/SparkTexture.h"
#include "sdk/gamelibrary/cg/ZangekiBase.h"

#include <vector>

namespace VostGameSDK4th::GameLibrary {

// Three slashes with sparks and flashes, then a zoom out over white.
class CZangeki1 : public CZangekiBase {
 public:
  using CZangekiBase::CZangekiBase;
  void Start(int a, int b) override;
  void DrawParts() override;

  CSparkTexture m_Spark;
  GameBase::CSpriteTexture m_Sprite[5];
  Base::Math::CLinearCounter m_Counter[3];

 protected:
  CSparkTexture* _Spark() override { return &m_Spark; }
  bool _StepOnce() override;
  std::vector<GameBase::CSpriteTexture*> _Sprites() override;
};

// One slash picture of the table wiped in over black, then a flash.
class CZangeki2 : public CZangekiBase {
 public:
  using CZangekiBase::CZangekiBase;
  void Start(int a, int b) override;
  void DrawParts() override;

  int m_Direction = 0;
  GameBase::CSpriteTexture m_Sprite;
  Base::Math::CLinearCounter m_Counter;

 protected:
  bool _StepOnce() override;
  std::vector<GameBase::CSpriteTexture*> _Sprites() override;
};

// Three slashes wiped in with flashes, then a zoom out over white.
class CZangeki3 : public CZangekiBase {
 public:
  using CZangekiBase::CZangekiBase;
  void Start(int a, int b) override;
  void DrawParts() override;

  int m_Direction = 0;
  GameBase::CSpriteTexture m_Sprite;
  Base::Math::CLinearCounter m_Counter[3];

 protected:
  // A slash of a fixed picture with its wipe set, shown, with the shake of the mode.
  void _BeginSlash(const char* file, int direction, int shake);
  bool _StepOnce() override;
  std::vector<GameBase::CSpriteTexture*> _Sprites() override;
};

// A wipe, two flashes, three blows and two slow zooms.
class CZangeki4 : public CZangekiBase {
 public:
  using CZangekiBase::CZangekiBase;
  void Start(int a, int b) override;
  void DrawParts() override;

  GameBase::CSpriteTexture m_Sprite[2];
  Base::Math::CLinearCounter m_Counter[3];

 protected:
  void _Blow(const char* file);
  bool _StepOnce() override;
  std::vector<GameBase::CSpriteTexture*> _Sprites() override;
};

// A slash picture of the table, flashes, a second sound and a zoom out over white.
class CZangeki5 : public CZangekiBase {
 public:
  using CZangekiBase::CZangekiBase;
  void Start(int a, int b) override;
  void DrawParts() override;

  int m_Direction = 0;
  int m_ImageIndex = 0;
  GameBase::CSpriteTexture m_Sprite;
  Base::Math::CLinearCounter m_Counter[3];

 protected:
  bool _StepOnce() override;
  std::vector<GameBase::CSpriteTexture*> _Sprites() override;
};

}  // namespace VostGameSDK4th::GameLibrary
