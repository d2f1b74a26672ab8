// Writes the demo game's data into a folder, and lays out a game folder from it.
//   makedemodata OUT [--base FILE] [--game GAME]
//     FILE: a cfg\init.ini whose other settings are kept; GAME: the folder to fill with the
//     archives of OUT's folders, its settings and movies
#include <cstdio>
#include <string>

#include "tools/common/ToolArguments.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr char kUsage[] =
    "usage: makedemodata OUT [--base FILE] [--game GAME]\n"
    "Writes the demo game's data into OUT.\n"
    "  --base FILE   a cfg\\init.ini whose other settings are kept (e.g. demo/cfg/init.ini)\n"
    "  --game GAME   also lays out the game folder GAME: each top folder of OUT in its .pak, cfg and\n"
    "                mov loose\n";

}  // namespace

int main(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {{"--base", 1}, {"--game", 1}});
  const std::string out = arguments.Plain(0), base = arguments.Value("--base"), game = arguments.Value("--game");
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
