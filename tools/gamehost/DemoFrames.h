// The frame programs that play the demo game's data: the data written to OUT/data, the program
// run there in its window, the frames written to OUT.
#pragma once

#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"
#include "tools/demodata/DemoData.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace ToolApp {

struct DemoFramesOptions {
  std::string out;   // where the frames go
  std::string data;  // the demo data, the frame's current folder
};

// Writes the demo data to OUT/data (OUT absolute), or copies it from `drawn` (checked by the
// caller), with the files of `ownFiles` laid over it (when given), then runs `Frame` (constructed
// from the options) in a window of the given size; the exit code of the program.
template <class Frame>
int RunDemoFrames(const std::filesystem::path& out, const char* name, int width, int height,
                  const std::string& ownFiles = "", const std::string& drawn = "") {
  const std::filesystem::path data = out / "data";
  std::string error;
  if (!DemoData::PutDemoData(data.string(), drawn, ownFiles, error)) {
    Tell(error);
    return 1;
  }
  // The settings are read from the folder the program runs in, before the window opens.
  std::filesystem::current_path(data);
  return RunToolApp<Frame, DemoFramesOptions>(name, width, height, DemoFramesOptions{out.string(), data.string()});
}

// `name OUT` with no options of its own: the usage, then RunDemoFrames.
template <class Frame>
int RunDemoFrames(int argc, char** argv, const char* usage, const char* name, int width, int height) {
  const CToolArguments arguments(argc, argv, usage, 1, 1, {});
  return RunDemoFrames<Frame>(OutFolder(arguments.Plain(0)), name, width, height);
}

}  // namespace ToolApp
