// Writes the demo game's data into a folder, and lays out a game folder from it.
//   makedemodata OUT [--base FILE] [--game GAME] [--installer DIST]
//     FILE: a cfg\init.ini whose other settings are kept; GAME: the folder to fill with the
//     archives of OUT's folders, its settings and movies; DIST: a sample update distribution that
//     gets its installer pictures
#include <cstdio>
#include <string>

#include "tools/common/ToolArguments.h"
#include "tools/demodata/DemoData.h"

namespace {

constexpr char kUsage[] =
    "usage: makedemodata OUT [--base FILE] [--game GAME] [--installer DIST]\n"
    "Writes the demo game's data into OUT.\n"
    "  --base FILE   a cfg\\init.ini whose other settings are kept (e.g. demo/cfg/init.ini)\n"
    "  --game GAME   also lays out the game folder GAME: each top folder of OUT in its .pak, cfg and\n"
    "                mov loose\n"
    "  --installer DIST  also writes the installer's pictures of a sample update distribution into\n"
    "                DIST (install1.bmp, finish.bmp)\n";

// Why the game folder cannot be laid out from the data in `out`: it is, lies in or holds it.
std::string GameFolderRefusal(const std::string& out, const std::string& game) {
  return ToolApp::ClashRefusal(ToolApp::PlaceOf(out, true), ToolApp::PlaceOf(game), ToolApp::OutputKind::kOwnFolder);
}

}  // namespace

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {{"--base", 1}, {"--game", 1}, {"--installer", 1}});
  const std::string out = arguments.Plain(0), base = arguments.Value("--base"), game = arguments.Value("--game");
  // The settings to build on are read before anything is written.
  if (const std::string why = base.empty() ? "" : ToolApp::ReadsFile(base); !why.empty()) {
    std::fprintf(stderr, "makedemodata: %s\n", why.c_str());
    return 1;
  }
  // The game folder is laid out from OUT: it is never OUT, inside it or holding it.
  if (const std::string why = game.empty() ? "" : GameFolderRefusal(out, game); !why.empty()) {
    std::fprintf(stderr, "makedemodata: %s\n", why.c_str());
    return 1;
  }
  // The folders written last are made first: one that cannot be is refused before the long work.
  const std::string installer = arguments.Value("--installer");
  ToolApp::OutFolder(out);
  if (!installer.empty()) ToolApp::OutFolder(installer);
  if (!game.empty()) ToolApp::OutFolder(game);
  std::string error;
  if (!DemoData::WriteDemoData(out, base, error)) {
    std::fprintf(stderr, "makedemodata: %s\n", error.c_str());
    return 1;
  }
  std::printf("demo data written to %s\n", out.c_str());
  if (!installer.empty()) {
    if (!DemoData::WriteInstallerPictures(ToolApp::OutFolder(installer).string())) {
      std::fprintf(stderr, "makedemodata: the installer's pictures could not all be written to %s\n", installer.c_str());
      return 1;
    }
    std::printf("installer pictures written to %s\n", installer.c_str());
  }
  if (game.empty()) return 0;
  ToolApp::CRunInputs::Get().Add(out, true);
  if (!DemoData::LayOutGameFolder(out, game, error)) {
    std::fprintf(stderr, "makedemodata: %s\n", error.c_str());
    return 1;
  }
  std::printf("game folder laid out in %s\n", game.c_str());
  return 0;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
