/*
 * Works out which digits a battle value shows and where they stand, then draws them over a plate.
 * Load must run before Draw, since it fills the plate, the digit texture and the grid that Draw
 * uses. The digit functions fill a caller's array and return the count that _DrawDigits then
 * walks.
 */
#include "game/battle/BattleStatusPanel.h"
#include "game/widget/MenuScreen.h"
#include "game/widget/ScenePictureFiles.h"


#include <cstdio>

namespace {

constexpr float kStatusPlateX = 80, kStatusPlateY = 16;
constexpr float kValue1Y = 68, kValue2Y = 100, kFixedY = 132;
constexpr float kHundredsX = 172, kTensX = 192, kOnesX = 212;
constexpr int kStatusDigitColumns = 10;

}  // namespace

int BattlePictureSet(int battleValue1) { return battleValue1 >= 95 ? 0 : battleValue1 >= 1 ? 1 : 2; }

// Set 1, group 1, index 2 gives obj\rpg\rpg101_002.bmp.
std::string BattlePicture(int set, int group, int index) {
  char name[40];
  std::snprintf(name, sizeof name, "obj\\rpg\\rpg%d%02d_%03d.bmp", set, group, index);
  return name;
}

int BattleValue1Digits(int value, BattleDigit out[3]) {
  if (value <= 0) {
    out[0] = {kOnesX, 0};
    return 1;
  }
  const int hundreds = value / 100, tens = value / 10 % 10;
  int count = 0;
  if (hundreds != 0) out[count++] = {kHundredsX, hundreds};
  // A zero ten is kept only behind a hundred: 405 gives 4, 0, 5, while 7 gives a lone 7.
  if (tens != 0 || hundreds != 0) out[count++] = {kTensX, tens};
  out[count++] = {kOnesX, value % 10};
  return count;
}

int BattleValue2Digits(int value, BattleDigit out[3]) {
  if (value <= 0) {
    out[0] = {kOnesX, 0};
    return 1;
  }
  // The hundreds are dropped, so 163 would show as 63.
  out[0] = {kTensX, value / 10 % 10};
  out[1] = {kOnesX, value % 10};
  return 2;
}

void CBattleStatusPanel::Load(int set) {
  LoadScenePicture(m_Plate, BattlePicture(set, 0, 0).c_str());
  LoadScenePicture(m_Digits, BattlePicture(set, 0, 1).c_str());
  m_DigitCells = VostGameSDK4th::GameBase::CDivideTexture(&m_Digits, kStatusDigitColumns, 1);
}

void CBattleStatusPanel::Draw(int value1, int value2, float s) {
  const D3DMATRIX plate = DesignPlacement(kStatusPlateX, kStatusPlateY, s);
  m_Plate.DrawTransform(&plate, 0, 0, 0xFFFFFFFF);
  BattleDigit digits[3];
  // The array is filled while the count argument is worked out, so it is ready before _DrawDigits
  // starts.
  _DrawDigits(digits, BattleValue1Digits(value1, digits), kValue1Y, s);
  _DrawDigits(digits, BattleValue2Digits(value2, digits), kValue2Y, s);
  const BattleDigit fixed[2] = {{kTensX, 2}, {kOnesX, 5}};
  _DrawDigits(fixed, 2, kFixedY, s);
}

// Cell (digit, 1) of the one-row grid: the grid clamps the row to 0 and a digit above 9 (the
// hundreds of a value from 1000 up) to 9.
void CBattleStatusPanel::_DrawDigits(const BattleDigit* digits, int count, float y, float s) {
  for (int i = 0; i < count; ++i)
    m_DigitCells.DrawTransform(DesignPlacement(digits[i].x, y, s), 0, 0, 0xFFFFFFFF, digits[i].digit, 1);
}
