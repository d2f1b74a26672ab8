// Writes a preview of every picture of the demo data: see-through parts over a checkerboard,
// the cells of pictures cut into a grid outlined.
//   demopreview DATA OUT
#include <cstdio>
#include <string>

#include "tools/demodata/DemoData.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: demopreview DATA OUT\n");
    return 2;
  }
  std::string error;
  const int written = DemoData::WritePreviews(argv[1], argv[2], error);
  if (written < 0) {
    std::fprintf(stderr, "demopreview: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d previews written to %s\n", written, argv[2]);
  return 0;
}
