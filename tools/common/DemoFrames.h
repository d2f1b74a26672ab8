// The frame programs that play the demo game's data: the data written to OUT/data, the program
// run there in its window, the frames written to OUT.
#pragma once

#include "tools/common/ToolApp.h"
#include "tools/demodata/DemoData.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace ToolApp {

struct DemoFramesOptions {
  std::string out;   // where the frames go
  std::string data;  // the demo data, the frame's current folder
};

// `name OUT`: writes the demo data, then runs `Frame` (constructed from the options) in a window
// of the given size; the exit code of the program.
template <class Frame>
int RunDemoFrames(int argc, char** argv, const char* name, int width, int height) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT\n", name);
    return 2;
  }
  // The settings are read from the folder the program runs in, before the window opens.
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  const std::filesystem::path data = out / "data";
  if (!DemoData::WriteDemoData(data.string(), "")) {
    std::fprintf(stderr, "the demo data could not be written to %s\n", data.string().c_str());
    return 1;
  }
  std::filesystem::current_path(data);
  return RunToolApp<Frame, DemoFramesOptions>(
      name, width, height, [&out, &data](DemoFramesOptions& options, const std::string&, const std::string&) {
        options.out = out.string();
        options.data = data.string();
        return false;
      });
}

}  // namespace ToolApp
