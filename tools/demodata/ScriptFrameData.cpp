// The script-driven frame's demo: its settings in cfg\init.ini, its scripts under "pg\" (the
// first scene with an include, the demo scene it calls, the entry and title scripts), and the
// pictures and sounds those scripts load.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoParts.h"
#include "tools/demodata/DemoSound.h"

#include <cmath>
#include <cstdlib>

namespace DemoData {

namespace {

// Shared by the scripts: waits written once.
constexpr char kLibraryScript[] = R"(// Waits shared by the demo frame's scripts.
function WaitFrames(count) {
  for (local i = 0; i < count; i++) Suspend();
}
function WaitTransition() {
  while (IsTransition()) Suspend();
}
)";

// The first scene: counts its starts (kept in the configuration) and notes them in the game data
// (kept in a save), shows a marker per start, then calls the demo scene on a click. The plain
// call ends this scene: the return starts it again from the top.
constexpr char kMainScript[] = R"(#include "lib.txt"
// The demo frame's first scene.
function scene() {
  local starts = GetGlobalData(100) + 1;
  SetGlobalData(100, starts);
  SetLocalSenarioData(1, starts);
  SetLocalSenarioString(1, "main " + starts);
  LoadSprite(10, "pg\\main_back.bmp", false);
  for (local i = 0; i < starts && i < 12; i++) {
    LoadSprite(20 + i, "pg\\marker.bmp", true);
    SetSpritePos(20 + i, 96 + i * 96, 560);
  }
  print("main scene started " + starts + " times, note " + GetLocalSenarioString(1));
  WaitTransition();
  while (!IsPushLButton(1)) Suspend();
  CallScene("pg\\demo.txt", "Trans_Fade", 30);
  while (true) Suspend();
}
)";

// The demo scene: a background, a turning star, a divided sprite stepping through its cells,
// falling particles, three buttons (the first returns, the third resets to the title), music, and
// a sound on each click.
constexpr char kDemoScript[] = R"(#include "lib.txt"
// The demo scene of the script frame.
function scene() {
  LoadSprite(10, "pg\\demo_back.bmp", false);
  LoadSprite(20, "pg\\star.bmp", true);
  SetSpritePos(20, 576, 160);
  LoadDivideSprite(30, "pg\\cells.bmp", true, 4, 1);
  SetDivideSpritePos(30, 900, 190);
  LoadParticleSprite(40, "pg\\snow0.bmp", "pg\\snow1.bmp", "pg\\snow0.bmp", "pg\\snow1.bmp", "pg\\snow0.bmp", 270, 3, 300);
  for (local i = 0; i < 3; i++) {
    LoadButtonSprite(50 + i, i, "pg\\button.bmp", true, 5, 1, 0,0, 1,0, 2,0, 3,0, 4,0);
    SetButtonSpritePos(50 + i, 340 + i * 220, 560);
  }
  LoadSound(1, "pg\\music.ogg", 0);
  PlaySound(1, 0, 0.0);
  LoadSound(2, "pg\\click.wav", 1);
  local frame = 0;
  while (true) {
    SetSpriteRotate(20, 0, 0, frame * 8, GetSpriteWidth(20) / 2, GetSpriteHeight(20) / 2);
    SetDivideSpriteNum(30, (frame / 15) % 4, 0);
    for (local i = 0; i < 3; i++) {
      if (IsPushDownButtonSprite(50 + i)) {
        PlaySound(2, 1, 0.0);
        print("button " + i + " clicked in frame " + frame);
        if (i == 0 && !IsTransition()) {
          FadeOutSound(1, 500);
          ReturnScene("Trans_Fade", 30);
        }
        if (i == 2 && !IsTransition()) {
          FadeOutSound(1, 500);
          JumpScene("Clear_JumpTitleScene", "Trans_Fade", 60);
        }
      }
    }
    frame++;
    Suspend();
  }
}
)";

// The scripts the clear-and-jump scenes run: the entry point starts the first scene again; the
// title shows the background and the menu scenes' buttons and opens a menu scene from its button,
// or plays the opening's first talk on a click beside them. The call ends the title scene; the
// return starts it again, and with the talk played (system int 7, cleared with the game data by
// each reset) it resets to the entry point by name.
constexpr char kEntryScript[] = R"(#include "lib.txt"
function scene() {
  JumpScene("pg\\main.txt", "Trans_Fade", 30);
}
)";
constexpr char kTitleScript[] = R"(#include "lib.txt"
// The frame's menu scenes the title opens: the rooms with a button each ("pg\\menu_<name>.bmp",
// five states in a column), the galleries with a column each of "pg\\title_buttons.bmp".
menus <- ["SoundView", "PlayView", "Config"];
galleries <- ["CgView", "Load"];
function pushedMenu() {
  for (local i = 0; i < menus.len(); i++) if (IsPushDownButtonSprite(60 + i)) return menus[i];
  for (local i = 0; i < galleries.len(); i++) if (IsPushDownButtonSprite(50 + i)) return galleries[i];
  return null;
}
function overMenu() {
  for (local i = 0; i < menus.len(); i++) if (IsIntersectMouseButtonSprite(60 + i)) return true;
  for (local i = 0; i < galleries.len(); i++) if (IsIntersectMouseButtonSprite(50 + i)) return true;
  return false;
}
function scene() {
  LoadSprite(10, "pg\\main_back.bmp", false);
  for (local i = 0; i < menus.len(); i++) {
    LoadButtonSprite(60 + i, 1, "pg\\menu_" + menus[i] + ".bmp", true, 1, 5, 0,0, 0,1, 0,2, 0,3, 0,4);
    SetButtonSpritePos(60 + i, 40 + i * 200, 620);
  }
  for (local i = 0; i < galleries.len(); i++) {
    LoadButtonSprite(50 + i, 0, "pg\\title_buttons.bmp", true, 5, 2, 0,i, 1,i, 2,i, 3,i, 4,i);
    SetButtonSpritePos(50 + i, 880 + i * 180, 600);
  }
  WaitTransition();
  if (GetLocalSystemData(7) == 0) {
    while (true) {
      local menu = pushedMenu();
      if (menu != null) {
        CallScene(menu, "Trans_Fade", 20);
        while (true) Suspend();
      }
      if (IsPushLButton(1) && !overMenu()) break;
      Suspend();
    }
    SetLocalSystemData(7, 1);
    CallTalkScene("scr\\se_00_00_00.txt", false, "Trans_Fade", 30);
  } else {
    JumpScene("Clear_JumpInitScene", "Trans_Fade", 60);
  }
  while (true) Suspend();
}
)";

CDemoImage FrameBackground(uint32_t top, uint32_t bottom) {
  CDemoImage image(kDesignWidth, kDesignHeight, 0xFF000000);
  image.Gradient(0, 0, kDesignWidth, kDesignHeight, top, bottom);
  return image;
}

CDemoImage Star() {
  CDemoImage image(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int dx = x - 64, dy = y - 64;
      const bool arm = std::abs(dx) < 12 || std::abs(dy) < 12 || std::abs(dx - dy) < 12 || std::abs(dx + dy) < 12;
      if (dx * dx + dy * dy < 60 * 60 && arm) image.Set(x, y, 0xFFFADC28);
    }
  return image;
}

CDemoImage Cells() {
  static const uint32_t kColours[4] = {0xFFE63C3C, 0xFF3CC83C, 0xFF2878E6, 0xFFC83CC8};
  CDemoImage image(4 * 96, 96);
  for (int cell = 0; cell < 4; ++cell) image.FillCircle(cell * 96 + 48.0f, 48.0f, 20.0f + cell * 7, kColours[cell]);
  return image;
}

CDemoImage Flake(int size, uint32_t colour) {
  CDemoImage image(size, size, 0xFF000000);
  image.FillCircle(size / 2.0f, size / 2.0f, size / 2.0f - 0.5f, colour);
  return image;
}

// The demo scripts' buttons in their five states: normal, over, checked, checked and over, disabled.
constexpr uint32_t kScriptButtonStates[5] = {0xFF285078, 0xFF3C8CC8, 0xFFB43C28, 0xFFF0783C, 0xFF5A5A5A};

// Five states side by side.
CDemoImage Buttons() {
  CDemoImage image(5 * 160, 48, 0xFFE6E6E6);
  for (int state = 0; state < 5; ++state) image.FillRect(state * 160 + 4, 4, state * 160 + 156, 44, kScriptButtonStates[state]);
  return image;
}

// The title's buttons, one per row (the CG gallery, the load scene), each with its five state
// cells and its mark.
CDemoImage TitleButtons() {
  CDemoImage image(5 * 160, 2 * 64);
  for (int row = 0; row < 2; ++row)
    for (int state = 0; state < 5; ++state) {
      const int left = state * 160, top = row * 64;
      image.FillRoundRect(left + 4, top + 4, left + 156, top + 60, 10, kScriptButtonStates[state]);
      image.Text(row == 0 ? "CGギャラリー" : "ロード", left + 8, top + 4, left + 152, top + 60, {0xFFF0F0F0, 28});
    }
  return image;
}

CDemoImage PhaseMarker() {
  CDemoImage image(64, 64);
  image.FillCircle(32.0f, 32.0f, 28.0f, 0xFFF0D25A);
  image.FillCircle(32.0f, 32.0f, 14.0f, 0xFFB4783C);
  return image;
}

// The message window of a phase: a plate of the phase's colour.
CDemoImage PhaseWindow(uint32_t colour) {
  CDemoImage image(1200, 200, 0xB0000000);
  image.FillRoundRect(8, 8, 1192, 192, 16, colour);
  return image;
}

// The questions' plate: a panel with a band in the question's colour and its sign (0 exit: a
// door; 1 title: a roof; 2 more saves: a stack of cards).
constexpr int kQuestionPlateWidth = 480, kQuestionPlateHeight = 200, kQuestionPlateX = 400, kQuestionPlateY = 240;
CDemoImage QuestionPlate(int question) {
  static const uint32_t kBands[3] = {0xFFB43C3C, 0xFF3C78B4, 0xFF3CA05A};
  CDemoImage image(kQuestionPlateWidth, kQuestionPlateHeight);
  image.FillRoundRect(0, 0, kQuestionPlateWidth, kQuestionPlateHeight, 20, 0xF0202838);
  image.FillRoundRect(12, 12, kQuestionPlateWidth - 12, 44, 10, kBands[question]);
  const uint32_t sign = 0xFFF0F0F0;
  if (question == 0) {
    image.FillRect(210, 60, 270, 130, sign);
    image.FillRect(218, 68, 262, 130, 0xFF202838);
    image.FillCircle(254.0f, 100.0f, 4.0f, sign);
  } else if (question == 1) {
    for (int row = 0; row < 36; ++row) image.FillRect(240 - row, 60 + row, 240 + row, 61 + row, sign);
    image.FillRect(214, 96, 266, 130, sign);
  } else {
    for (int card = 0; card < 3; ++card) image.FillRect(206 + card * 10, 60 + card * 10, 256 + card * 10, 110 + card * 10, card == 2 ? sign : 0xFFA0A0A8);
  }
  return image;
}

// Yes (a ring) on the first row, no (a cross) on the second; five state cells of 120 x 48 each.
constexpr int kAnswerButtonWidth = 120, kAnswerButtonHeight = 48;
CDemoImage AnswerButtons() {
  CDemoImage image(5 * kAnswerButtonWidth, 2 * kAnswerButtonHeight);
  for (int row = 0; row < 2; ++row) {
    for (int state = 0; state < 5; ++state) {
      const int left = state * kAnswerButtonWidth, top = row * kAnswerButtonHeight;
      image.FillRoundRect(left + 2, top + 2, left + kAnswerButtonWidth - 2, top + kAnswerButtonHeight - 2, 8, kFrameMenuStates[state]);
      const float cx = left + kAnswerButtonWidth / 2.0f, cy = top + kAnswerButtonHeight / 2.0f;
      if (row == 0) {
        image.Ring(cx, cy, 10.0f, 15.0f, 0xFFF0F0F0);
        continue;
      }
      for (int d = -13; d <= 13; ++d) {
        image.FillRect(int(cx) + d - 2, int(cy) + d - 2, int(cx) + d + 2, int(cy) + d + 2, 0xFFF0F0F0);
        image.FillRect(int(cx) + d - 2, int(cy) - d - 2, int(cx) + d + 2, int(cy) - d + 2, 0xFFF0F0F0);
      }
    }
  }
  return image;
}

// cfg\MessageBox.ini: per question its plate, then the yes and the no button.
std::string MessageBoxLayout() {
  static const char* const kKeys[3] = {"#msgbox_exit", "#msgbox_gototitle", "#msgbox_moresave"};
  std::string text = "// The script frame's questions: plate, then the yes and the no button.\n";
  for (int question = 0; question < 3; ++question) {
    text += std::string(kKeys[question]) + "\npg\\msgbox_" + std::to_string(question) + ".bmp\n" +
            PairLine(kQuestionPlateX, kQuestionPlateY) + "1,1\n0,0\n";
    for (int answer = 0; answer < 2; ++answer) {
      text += "pg\\msgbox_answer.bmp\n" + PairLine(kQuestionPlateX + 90 + answer * 180, kQuestionPlateY + 130) + "5,2\n";
      for (int state = 0; state < 5; ++state) text += PairLine(state, answer);
    }
    text += "##\n";
  }
  return text;
}

std::vector<short> Loop() {
  std::vector<DemoNote> notes;
  static const double kScale[8] = {261.6, 293.7, 329.6, 392.0, 440.0, 392.0, 329.6, 293.7};
  for (int step = 0; step < 16; ++step) notes.push_back({step * 0.25, 0.3, kScale[step % 8], 0.2, step % 2 ? 0.3 : -0.3, 0, 2});
  return SynthesizeNotes(notes, 4.0);
}

}  // namespace

void WriteScriptFrameData(CDemoDataWriter& w) {
  w.SetKey("EntryPointScriptFilename", "pg\\entry.txt");
  w.SetKey("TitleSceneScriptFilename", "pg\\title.txt");
  w.SetKey("SaveSmallImageSizeW", 154);
  w.SetKey("SaveSmallImageSizeH", 86);
  w.SetKey("PhaseWinPosX", 40);
  w.SetKey("PhaseWinPosY", 500);
  w.WriteText("pg\\lib.txt", kLibraryScript);
  w.WriteText("pg\\main.txt", kMainScript);
  w.WriteText("pg\\demo.txt", kDemoScript);
  w.WriteText("pg\\entry.txt", kEntryScript);
  w.WriteText("pg\\title.txt", kTitleScript);
  w.WriteImage("pg\\main_back.bmp", FrameBackground(0xFF203050, 0xFF604060));
  w.WriteImage("pg\\demo_back.bmp", FrameBackground(0xFF302818, 0xFF183828));
  w.WriteImage("pg\\marker.bmp", PhaseMarker());
  w.WriteImage("pg\\star.bmp", Star());
  w.WriteImage("pg\\cells.bmp", Cells());
  w.WriteImage("pg\\snow0.bmp", Flake(8, 0xFFC8C8C8));
  w.WriteImage("pg\\snow1.bmp", Flake(4, 0xFFA0A0B4));
  w.WriteImage("pg\\button.bmp", Buttons());
  w.WriteImage("pg\\title_buttons.bmp", TitleButtons());
  w.WriteImage("pg\\phase0.bmp", PhaseWindow(0xE0283C64));
  w.WriteImage("pg\\phase1.bmp", PhaseWindow(0xE0643C28));
  for (int question = 0; question < 3; ++question)
    w.WriteImage("pg\\msgbox_" + std::to_string(question) + ".bmp", QuestionPlate(question));
  w.WriteImage("pg\\msgbox_answer.bmp", AnswerButtons());
  w.WriteText("cfg\\MessageBox.ini", MessageBoxLayout());
  w.WriteBytes("pg\\music.ogg", OggBytes(Loop()));
  w.WriteBytes("pg\\click.wav", WavBytes(SynthesizeNotes({{0.0, 0.1, 880.0, 0.3, 0, 0, 1}}, 0.12)));
}

}  // namespace DemoData
