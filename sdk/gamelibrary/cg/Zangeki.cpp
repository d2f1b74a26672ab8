/*
 * Plays five slash sequences as numbered steps over sprites, linear counters and sounds. Start
 * opens the sounds and sets m_Step to 1; the base then calls _StepOnce from its Update, and a step
 * that returns true lets the following one run in the same frame. A wipe or zoom step stays
 * current until its counter ends. DrawParts picks the background by m_Step, which by then already
 * names the step to run next, so renumbering a step means checking DrawParts too.
 */
#include "sdk/gamelibrary/cg/Zangeki.h"

namespace VostGameSDK4th::GameLibrary {

using GameBase::CSpriteTexture;

namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kBlack = 0xFF000000;

const char* ChosenSound(int a) { return a != 0 ? "se\\se_nuke25.ogg" : "se\\se_bun02.ogg"; }

// The sprite's picture at (x, y), hidden until a step shows it.
void LoadHidden(CSpriteTexture& sprite, const char* file, int x, int y) {
  sprite.Load(file);
  sprite.SetPosition(x, y);
  sprite.m_Alpha = 0;
}

void LoadShown(CSpriteTexture& sprite, const char* file) {
  sprite.Load(file);
  sprite.m_Alpha = 255;
}

}  // namespace

// Three slashes, sparks and a zoom.

void CZangeki1::Start(int, int) {
  m_Spark.Load();
  LoadHidden(m_Sprite[0], "zanobj\\zan005-002.bmp", 39, -11);
  LoadHidden(m_Sprite[1], "zanobj\\zan005-000.bmp", 139, 339);
  LoadHidden(m_Sprite[2], "zanobj\\zan005-001.bmp", 513, 49);
  LoadHidden(m_Sprite[3], "zanobj\\zan007-000.bmp", 0, 0);
  _OpenSound(0, "se\\se_kin01.ogg");
  _OpenSound(1, "se\\se_kin02.ogg");
  _OpenSound(2, "se\\se_bun01.ogg");
  // The base runs no step while m_Step is 0, so this is what sets the sequence going.
  m_Step = 1;
}

// A sprite left out of this list would get no shake offset, update, restore, suspend or resume
// from the base.
std::vector<CSpriteTexture*> CZangeki1::_Sprites() {
  return {&m_Sprite[0], &m_Sprite[1], &m_Sprite[2], &m_Sprite[3], &m_Sprite[4]};
}

bool CZangeki1::_StepOnce() {
  // The three blows: (show step, spark point, wait after the spark).
  struct Blow {
    int sparkX, sparkY, wait;
  };
  static constexpr Blow kBlows[3] = {{200, 150, 14}, {300, 500, 12}, {650, 200, 14}};
  const int step = m_Step;
  if (step >= 1 && step <= 9) {
    // Three blows of three phases: show, flash, spark. Step 5 gives blow (5 - 1) / 3 = 1 and phase
    // (5 - 1) % 3 = 1, the flash of the second blow; step 6 is its spark at (300, 500) with a wait
    // of 12.
    const int blow = (step - 1) / 3;
    switch ((step - 1) % 3) {
      case 0:
        // The first blow has no earlier slash to hide; the third slash is hidden by step 10.
        if (blow > 0) _Hide(m_Sprite[blow - 1]);
        _Show(m_Sprite[blow]);
        break;
      case 1:
        // The wait outlasts the flash, so the slash is seen again before its spark comes.
        _Flash(2);
        _Wait(6);
        break;
      default:
        _PlaySound(0, 50);
        m_Spark.Spawn(kBlows[blow].sparkX, kBlows[blow].sparkY);
        _StartShake(1);
        _Wait(kBlows[blow].wait);
        break;
    }
    ++m_Step;
    return false;
  }
  // Cases that break go on to the next number on a later frame; those that return have set m_Step
  // themselves or stay on their step.
  switch (step) {
    case 10:
      _Hide(m_Sprite[2]);
      _PlaySound(2, 100);
      _StopShake();
      m_Counter[0].Set(0, 600, 10);
      m_Step = 11;
      return true;
    case 11:
      if (_Wipe(m_Sprite[3], 0, m_Counter[0])) m_Step = 12;
      return false;
    case 12: _Wait(4); break;
    case 13:
      _Flash(3);
      _Wait(12);
      break;
    case 14:
      _PlaySound(1, 100);
      _Flash(4);
      _Wait(12);
      break;
    case 15:
      m_Sprite[4].Load("zanobj\\zan003-000.bmp");
      _StartShake(2);
      // The three counters share one length because _Zoom reports its end by the first alone.
      m_Counter[0].Set(0, 800, 30);
      m_Counter[1].Set(0, 600, 30);
      m_Counter[2].Set(255, 0, 30);
      m_Step = 17;
      return false;
    case 17:
      // The bottom edge follows c1 from 800, as the sequence was drawn.
      if (_Zoom(m_Sprite[4], m_Counter[0], m_Counter[1], &m_Counter[2], 800, true)) m_Step = 18;
      return false;
    case 18: End(); return false;
    default: return false;
  }
  ++m_Step;
  return false;
}

void CZangeki1::DrawParts() {
  // Before the zoom nothing is filled, so what was drawn below this layer stays visible around the
  // slashes.
  if (m_Step == 17 || m_Step == 18) _FillScreen(kWhite);
  _DrawSprite(m_Sprite[0]);
  _DrawSprite(m_Sprite[1]);
  _DrawSprite(m_Sprite[2]);
  m_Spark.DrawPlaced(m_Placement);
  _DrawSprite(m_Sprite[3]);
  _DrawSprite(m_Sprite[4]);
}

// One slash of the table.

void CZangeki2::Start(int a, int b) {
  _OpenSound(0, ChosenSound(a));
  _LoadSlashImage(m_Sprite, b, &m_Direction, m_Counter);
  m_Step = 1;
}

std::vector<CSpriteTexture*> CZangeki2::_Sprites() { return {&m_Sprite}; }

bool CZangeki2::_StepOnce() {
  switch (m_Step) {
    case 1:
      _PlaySound(0, 100);
      _StartShake(1);
      m_Step = 2;
      return true;
    case 2:
      if (_Wipe(m_Sprite, m_Direction, m_Counter)) m_Step = 3;
      return false;
    case 3:
      _Flash(4);
      _Wait(6);
      m_Step = 4;
      return false;
    case 4: End(); return false;
    default: return false;
  }
}

void CZangeki2::DrawParts() {
  // The part of the picture that the wipe has not reached yet shows this black, not the scene
  // below.
  _FillScreen(kBlack);
  _DrawSprite(m_Sprite);
}

// Three slashes of fixed pictures and a zoom.

void CZangeki3::Start(int a, int) {
  _OpenSound(0, ChosenSound(a));
  m_Step = 1;
}

std::vector<CSpriteTexture*> CZangeki3::_Sprites() { return {&m_Sprite}; }

// One sprite and one counter serve all three slashes, so each slash has to load its picture and
// set the counter anew; the wipe before it left the counter at its end.
void CZangeki3::_BeginSlash(const char* file, int direction, int shake) {
  _PlaySound(0, 100);
  m_Sprite.Load(file);
  m_Direction = direction;
  _SetWipe(m_Counter[0], direction);
  m_Sprite.SetPosition(0, 0);
  _Show(m_Sprite);
  _StartShake(shake);
}

bool CZangeki3::_StepOnce() {
  struct Slash {
    const char* file;
    int direction, shake;
  };
  static constexpr Slash kSlashes[3] = {
      {"zan\\zan000-003.bmp", 0, 1}, {"zan\\zan000-004.bmp", 1, 1}, {"zan\\zan000-002.bmp", 0, 2}};
  const int step = m_Step;
  if (step >= 1 && step <= 9) {
    const Slash& slash = kSlashes[(step - 1) / 3];
    switch ((step - 1) % 3) {
      case 0:
        // The picture is shown here before its first strip is set. Returning true runs the wipe
        // step in the same update, so the strip is cut before the frame is drawn.
        _BeginSlash(slash.file, slash.direction, slash.shake);
        ++m_Step;
        return true;
      case 1:
        if (_Wipe(m_Sprite, slash.direction, m_Counter[0])) ++m_Step;
        return false;
      default:
        _Flash(4);
        _Wait(12);
        ++m_Step;
        return false;
    }
  }
  switch (step) {
    case 10:
      // The zoom goes on with the third slash's picture, whose finished wipe has left the full
      // source rectangle. For an 800x600 area it grows evenly to 1600x1200 while its alpha falls
      // to 0.
      m_Counter[0].Set(0, 400, 30);
      m_Counter[1].Set(0, 300, 30);
      m_Counter[2].Set(255, 0, 30);
      m_Step = 11;
      return false;
    case 11:
      if (_Zoom(m_Sprite, m_Counter[0], m_Counter[1], &m_Counter[2], kAreaHeight, true)) m_Step = 12;
      return false;
    case 12: End(); return false;
    default: return false;
  }
}

void CZangeki3::DrawParts() {
  // Step 9 moves m_Step to 10 as it starts its wait, so white already stands behind the last slash
  // during that wait.
  _FillScreen(m_Step == 10 || m_Step == 11 ? kWhite : kBlack);
  _DrawSprite(m_Sprite);
}

// A wipe, flashes, blows and two zooms.

void CZangeki4::Start(int, int) {
  _OpenSound(0, "se\\se_bun02.ogg");
  _OpenSound(1, "se\\se_gusya.ogg");
  m_Step = 1;
}

std::vector<CSpriteTexture*> CZangeki4::_Sprites() { return {&m_Sprite[0], &m_Sprite[1]}; }

// Starting the shake again resets its count, so each blow shakes at full strength instead of
// carrying on the fading shake of the one before.
void CZangeki4::_Blow(const char* file) {
  LoadShown(m_Sprite[0], file);
  _Wait(10);
  _StartShake(1);
}

bool CZangeki4::_StepOnce() {
  switch (m_Step) {
    case 1:
      _PlaySound(0, 100);
      LoadShown(m_Sprite[0], "zanobj\\zan007-000.bmp");
      m_Counter[0].Set(0, 600, 10);
      m_Step = 2;
      return true;
    case 2:
      if (_Wipe(m_Sprite[0], 0, m_Counter[0])) m_Step = 3;
      return false;
    case 3:
      _Wait(4);
      _Hide(m_Sprite[0]);
      break;
    case 4:
    case 5:
      // Step 3 has hidden the picture, so the rest of each wait after the flash is plain black and
      // the two flashes stay apart.
      _Flash(4);
      _Wait(6);
      break;
    case 6:
      _PlaySound(1, 100);
      _Blow("zanobj\\zan002-000.bmp");
      // m_Step stays 8 through the first blow's wait, and DrawParts puts white behind it; the
      // second and third blows stand on black.
      m_Step = 8;
      return false;
    case 8: _Blow("zanobj\\zan002-001.bmp"); break;
    case 9: _Blow("zanobj\\zan002-002.bmp"); break;
    case 10:
      _StopShake();
      LoadShown(m_Sprite[0], "zanobj\\zan002-003.bmp");
      // Drawn over the first picture until step 11 hides it; it stays loaded for the second zoom,
      // which step 13 sets up.
      LoadShown(m_Sprite[1], "zanobj\\zan001-003.bmp");
      break;
    case 11:
      _Hide(m_Sprite[1]);
      m_Counter[0].Set(0, 50, 84);
      m_Counter[1].Set(0, 75, 84);
      break;
    case 12:
      // The bottom edge stays fixed: over 84 steps the picture gains 50 on each side and 75 at the
      // top.
      if (_Zoom(m_Sprite[0], m_Counter[0], m_Counter[1], nullptr, kAreaHeight, false)) m_Step = 13;
      return false;
    case 13:
      _Hide(m_Sprite[0]);
      _Show(m_Sprite[1]);
      // These start where the first zoom ended, 50 and 75, so the new picture takes over at the
      // size reached. It then grows much faster: 160 more on each side in 20 steps.
      m_Counter[0].Set(50, 210, 20);
      m_Counter[1].Set(75, 200, 20);
      m_Counter[2].Set(256, 0, 20);
      m_Step = 14;
      return true;
    case 14:
      if (_Zoom(m_Sprite[1], m_Counter[0], m_Counter[1], &m_Counter[2], kAreaHeight, false)) m_Step = 15;
      return false;
    case 15: End(); return false;
    default: return false;
  }
  ++m_Step;
  return false;
}

void CZangeki4::DrawParts() {
  _FillScreen(m_Step == 7 || m_Step == 8 || m_Step == 12 ? kWhite : kBlack);
  _DrawSprite(m_Sprite[0]);
  _DrawSprite(m_Sprite[1]);
}

// A slash of the table, a second sound and a zoom.

void CZangeki5::Start(int, int b) {
  _OpenSound(0, "se\\se_bun01.ogg");
  _OpenSound(2, "se\\se_bakin.ogg");
  // Step 1 loads the picture, so the index has to be kept until then.
  m_ImageIndex = b;
  m_Step = 1;
}

std::vector<CSpriteTexture*> CZangeki5::_Sprites() { return {&m_Sprite}; }

bool CZangeki5::_StepOnce() {
  switch (m_Step) {
    case 1:
      _PlaySound(0, 100);
      _LoadSlashImage(m_Sprite, m_ImageIndex, &m_Direction, m_Counter[0]);
      _StartShake(1);
      m_Step = 2;
      return true;
    case 2:
      if (_Wipe(m_Sprite, m_Direction, m_Counter[0])) m_Step = 3;
      return false;
    case 3:
      // Leaves plain black once the flash is over; step 6 shows the same picture again without
      // loading it.
      _Hide(m_Sprite);
      _Flash(4);
      _Wait(6);
      break;
    case 4:
      _PlaySound(2, 100);
      _Wait(6);
      break;
    // No wait goes with this flash, so the zoom is set up and starts while the screen is still
    // white.
    case 5: _Flash(12); break;
    case 6:
      _StartShake(2);
      _Show(m_Sprite);
      m_Counter[0].Set(0, 400, 30);
      m_Counter[1].Set(0, 300, 30);
      m_Counter[2].Set(255, 0, 30);
      m_Step = 8;
      return false;
    case 8:
      if (_Zoom(m_Sprite, m_Counter[0], m_Counter[1], &m_Counter[2], kAreaHeight, true)) m_Step = 9;
      return false;
    case 9: End(); return false;
    default: return false;
  }
  ++m_Step;
  return false;
}

void CZangeki5::DrawParts() {
  // With white behind the zoom, the picture fades into white as its alpha falls.
  _FillScreen(m_Step == 7 || m_Step == 8 ? kWhite : kBlack);
  _DrawSprite(m_Sprite);
}

}  // namespace VostGameSDK4th::GameLibrary
