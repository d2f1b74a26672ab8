// The status panel of the battle scenes: a plate with the two battle values and the fixed number
// 25 in digits of a 10 x 1 grid, in one of three picture sets chosen by the first battle value.
#pragma once

#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <string>

// The picture set of a battle: 0 from 95 up, 1 from 1 to 94, 2 at 0 or below.
int BattlePictureSet(int battleValue1);
// A picture of a set: the set number is the first digit after "rpg" ("obj\rpg\rpg%d%02d_%03d.bmp").
std::string BattlePicture(int set, int group, int index);

// Where a digit stands: x in design units, and the digit.
struct BattleDigit {
  float x;
  int digit;
};
// Battle value 1 right-aligned without leading zeros, at most three digits; a single 0 at 0 or
// below.
int BattleValue1Digits(int value, BattleDigit out[3]);
// Battle value 2 always as tens and ones; a single 0 at 0 or below.
int BattleValue2Digits(int value, BattleDigit out[3]);

class CBattleStatusPanel {
 public:
  // The plate and the digits of the set; failures draw nothing.
  void Load(int set);
  // Plate at (80, 16), value 1 at y 68, value 2 at y 100, 25 at y 132, scaled by s.
  void Draw(int value1, int value2, float s);

 private:
  void _DrawDigits(const BattleDigit* digits, int count, float y, float s);

  VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti m_Plate, m_Digits;
  VostGameSDK4th::GameBase::CDivideTexture m_DigitCells;
};
