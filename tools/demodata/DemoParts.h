// What several parts of the demo data draw and write alike: the design screen's size, the
// colours the menus share, and the lines of the script frame's layout files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace DemoData {

// The design screen every full-screen picture is drawn for.
constexpr int kDesignWidth = 1280, kDesignHeight = 720;

// Clear around what a picture draws: its ".alp" companion carries the alpha.
constexpr uint32_t kSeeThrough = 0x00000000;
// The night sky at the top of the title's and the installer's skies.
constexpr uint32_t kNight = 0xFF101830;
// The message window's and the menus' plates: pale ink, a light blue edge, deep and shallow blue.
constexpr uint32_t kInk = 0xFFF0F4FF, kEdge = 0xFF8898D0, kDeep = 0xFF0C1228, kShallow = 0xFF1C2A58;
// The gold of the title's and the menus' ornaments.
constexpr uint32_t kGold = 0xFFE0C070;
// The labels on state cells and the script frame's buttons.
constexpr uint32_t kLabelInk = 0xFFF0F0F0;
// The script frame's menu buttons in their five states: normal, over, checked, checked and over,
// disabled.
constexpr uint32_t kFrameMenuStates[5] = {0xFF34445C, 0xFF4C6C94, 0xFF945C34, 0xFFB47C44, 0xFF505050};

// The CG list the menus' gallery and the script frame's gallery both fill.
constexpr const char* kCgListFile = "cfg\\cg_view2.ini";

// A line of two numbers, as the script frame's layout files give a place, a grid or a cell.
inline std::string PairLine(int first, int second) {
  return std::to_string(first) + "," + std::to_string(second) + "\n";
}

// `format` (one %d or %02d field) with the number in it: a numbered file or key.
inline std::string Numbered(const char* format, int number) {
  char name[64];
  std::snprintf(name, sizeof name, format, number);
  return name;
}

}  // namespace DemoData
