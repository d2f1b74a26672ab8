// Writes the demo game's data into a folder.
//   makedemodata OUT [--base FILE]   FILE: a cfg\init.ini whose other settings are kept
#include <cstdio>
#include <string>

#include "tools/demodata/DemoData.h"

int main(int argc, char** argv) {
  std::string out, base;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--base" && i + 1 < argc) base = argv[++i];
    else if (out.empty()) out = arg;
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: makedemodata OUT [--base FILE]\n");
    return 2;
  }
  if (!DemoData::WriteDemoData(out, base)) {
    std::fprintf(stderr, "the demo data could not all be written to %s\n", out.c_str());
    return 1;
  }
  std::printf("demo data written to %s\n", out.c_str());
  return 0;
}
