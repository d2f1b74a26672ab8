// Writes a preview of every picture of the demo data: see-through parts over a checkerboard,
// the cells of pictures cut into a grid outlined.
//   demopreview DATA OUT
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/ToolArguments.h"
#include "tools/demodata/DemoData.h"

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(
      argc, argv,
      "usage: demopreview DATA OUT\nWrites a preview of every picture of the demo data DATA into OUT.\n", 2, 2, {});
  std::string error;
  if (const std::string why = ToolApp::ReadsFolder(arguments.Plain(0)); !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  // OUT is named, with the reason, when it cannot be made or is, lies in or holds DATA, before
  // any preview is drawn.
  const std::string out = ToolApp::OutFolder(arguments.Plain(1)).string();
  const int written = DemoData::WritePreviews(arguments.Plain(0), out, error);
  if (written < 0) {
    ToolApp::Tell(error);
    return 1;
  }
  std::printf("%d previews written to %s\n", written, arguments.Plain(1).c_str());
  return written > 0 ? 0 : 1;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
