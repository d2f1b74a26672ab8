// Writes the demo game's data into a folder, and lays out a game folder from it.
//   makedemodata OUT [--base FILE] [--game GAME]
//     FILE: a cfg\init.ini whose other settings are kept; GAME: the folder to fill with the
//     archives of OUT's folders, its settings and movies
#include <cstdio>
#include <string>

#include "tools/demodata/DemoData.h"

int main(int argc, char** argv) {
  std::string out, base, game;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--base" && i + 1 < argc) base = argv[++i];
    else if (arg == "--game" && i + 1 < argc) game = argv[++i];
    else if (out.empty()) out = arg;
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: makedemodata OUT [--base FILE] [--game GAME]\n");
    return 2;
  }
  std::string error;
  if (!DemoData::WriteDemoData(out, base, error)) {
    std::fprintf(stderr, "makedemodata: %s\n", error.c_str());
    return 1;
  }
  std::printf("demo data written to %s\n", out.c_str());
  if (game.empty()) return 0;
  if (!DemoData::LayOutGameFolder(out, game, error)) {
    std::fprintf(stderr, "makedemodata: %s\n", error.c_str());
    return 1;
  }
  std::printf("game folder laid out in %s\n", game.c_str());
  return 0;
}
