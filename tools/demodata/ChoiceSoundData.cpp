// The choice plate of the demo (a plate with two worded choices of three rows: normal, under the
// cursor, chosen), the story's layer pictures with their thumbnail copies (a dusk background and
// a character on a transparent ground), and its sounds: a looping piece of music and two voices
// as Ogg Vorbis, an effect as WAV, the voices of types 1 and 11 so that a second-voice mute of
// type 1 silences the second.
#include "tools/demodata/DemoData.h"
#include "tools/demodata/DemoSound.h"

namespace DemoData {

namespace {

constexpr int kChoicePlateX = 280, kChoicePlateY = 230, kChoicePlateWidth = 720, kChoicePlateHeight = 220;
constexpr int kChoiceX = 340, kChoiceY = 262, kChoiceStep = 92, kChoiceWidth = 600, kChoiceRow = 64;

CDemoImage ChoicePlate() {
  CDemoImage plate(kChoicePlateWidth, kChoicePlateHeight);
  plate.Gradient(0, 0, kChoicePlateWidth, kChoicePlateHeight, 0xFF28345C, 0xFF141A30);
  plate.FillRect(0, 0, kChoicePlateWidth, 4, 0xFFC8B070);
  plate.FillRect(0, kChoicePlateHeight - 4, kChoicePlateWidth, kChoicePlateHeight, 0xFFC8B070);
  plate.FillRect(0, 0, 4, kChoicePlateHeight, 0xFFC8B070);
  plate.FillRect(kChoicePlateWidth - 4, 0, kChoicePlateWidth, kChoicePlateHeight, 0xFFC8B070);
  return plate;
}

// The answers to the first talk scene's question, "さあ、どっちへ行く?".
constexpr const char* kChoiceWords[2] = {"川ぞいの道を行く", "丘の上の道を行く"};

// Three rows (normal, under the cursor, chosen), each with the choice's words.
CDemoImage ChoiceStrip(const char* words) {
  static const uint32_t kTop[3] = {0xFF3A4878, 0xFF5A70B8, 0xFFB89850};
  static const uint32_t kBottom[3] = {0xFF223060, 0xFF4258A0, 0xFFA08038};
  static const uint32_t kChoiceInk[3] = {0xFF8090C0, 0xFFE0E8FF, 0xFFFFF0C0};
  CDemoImage strip(kChoiceWidth, kChoiceRow * 3);
  for (int row = 0; row < 3; ++row) {
    const int top = row * kChoiceRow;
    strip.FillRect(0, top, kChoiceWidth, top + kChoiceRow, kChoiceInk[row]);
    strip.Gradient(3, top + 3, kChoiceWidth - 3, top + kChoiceRow - 3, kTop[row], kBottom[row]);
    strip.Text(words, 24, top + 3, kChoiceWidth - 24, top + kChoiceRow - 3, {kChoiceInk[row], 36});
  }
  return strip;
}

CDemoImage DuskBackground() {
  CDemoImage bg(1280, 720);
  bg.Gradient(0, 0, 1280, 480, 0xFF203060, 0xFFE09060);
  bg.FillEllipse(900, 430, 70, 70, 0xFFFFE0A0);
  bg.Gradient(0, 480, 1280, 720, 0xFF405030, 0xFF203018);
  bg.FillEllipse(300, 560, 520, 160, 0xFF304828);
  bg.FillEllipse(1050, 600, 460, 150, 0xFF283C20);
  bg.FillRect(520, 380, 700, 500, 0xFF604838);
  bg.FillRect(560, 420, 600, 460, 0xFFFFD080);
  return bg;
}

// Drawn with alpha: its picture and its thumbnail copy carry ".alp" companions.
CDemoImage StoryCharacter() {
  CDemoImage figure(360, 640, 0x00000000);
  figure.FillEllipse(180, 460, 150, 190, 0xFF304070);  // coat
  figure.FillEllipse(180, 200, 90, 110, 0xFF403028);   // hair
  figure.FillEllipse(180, 220, 74, 88, 0xFFF0D0B8);    // face
  figure.FillEllipse(150, 210, 9, 12, 0xFF302020);
  figure.FillEllipse(210, 210, 9, 12, 0xFF302020);
  figure.FillRect(0, 600, 360, 640, 0x80304070);       // a half-transparent hem
  return figure;
}

// Four bars of a broken chord that end where they began, for a seamless loop.
std::vector<short> Music() {
  static const double kChords[4][3] = {{220.0, 277.2, 329.6}, {196.0, 246.9, 293.7}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
  std::vector<DemoNote> notes;
  for (int bar = 0; bar < 4; ++bar) {
    for (int step = 0; step < 8; ++step)
      notes.push_back({bar + step * 0.125, 0.4, kChords[bar][step % 3] * (step >= 4 ? 2 : 1), 0.126, step % 2 ? 0.4 : -0.4, 0, 3});
    notes.push_back({double(bar), 0.95, kChords[bar][0] / 2, 0.175, 0, 0, 2});
  }
  return SynthesizeNotes(notes, 4.0);
}

std::vector<short> Chime() {
  return SynthesizeNotes({{0.0, 0.45, 1318.5, 0.35, 0.2, 0, 2}, {0.08, 0.37, 1760.0, 0.3, -0.2, 0, 2}}, 0.5);
}

// Syllables of a buzzing tone with vibrato: a voice without words.
std::vector<short> Voice(double pitch, int syllables) {
  std::vector<DemoNote> notes;
  for (int s = 0; s < syllables; ++s) notes.push_back({0.05 + s * 0.22, 0.2, pitch * (1.0 + 0.06 * (s % 3)), 0.4, 0, 0.02, 6});
  return SynthesizeNotes(notes, 0.1 + syllables * 0.22);
}

}  // namespace

void WriteChoiceAndSoundData(CDemoDataWriter& w) {
  w.SetKey("SelectPlateFilename", "obj\\sel_plate.bmp");
  w.SetKey("SelectPlatePosX", kChoicePlateX);
  w.SetKey("SelectPlatePosY", kChoicePlateY);
  w.SetKey("SelectPlateDivideNum", 3);
  for (int i = 0; i < 2; ++i) {
    w.SetKey("SelectButton" + std::to_string(i + 1) + "PosX", kChoiceX);
    w.SetKey("SelectButton" + std::to_string(i + 1) + "PosY", kChoiceY + i * kChoiceStep);
    w.WriteImage("obj\\sel_00" + std::to_string(i + 1) + ".bmp", ChoiceStrip(kChoiceWords[i]));
  }
  w.WriteImage("obj\\sel_plate.bmp", ChoicePlate());
  w.WriteLayerImage("bg\\bg_010_000.bmp", DuskBackground());
  w.WriteLayerImage("chr\\c001_000.bmp", StoryCharacter());

  w.WriteText("cfg\\voice_type.ini", "#type 1\nkok_\n##\n#type 11\nmiy_\n##\n");
  w.WriteBytes("bgm\\m10.ogg", OggBytes(Music()));
  w.WriteBytes("se\\se_001.wav", WavBytes(Chime()));
  w.WriteBytes("voice\\kok\\kok_0001.ogg", OggBytes(Voice(220.0, 5)));
  w.WriteBytes("voice\\miy\\miy_0001.ogg", OggBytes(Voice(330.0, 4)));
}

}  // namespace DemoData
