// Inside the kernel layer: the optical discs mounted now (the ISO 9660 and UDF file systems of the
// mount table) as drives D: to Y:, lettered in the order of their mount points.
#pragma once

#include <string>
#include <vector>

namespace vost::kernel {

struct MountedDisc {
  char letter;
  std::string folder;  // the mount point, a Linux path
};

// Read from the mount table at each call: a disc mounted or ejected meanwhile is seen at once.
std::vector<MountedDisc> MountedDiscs();

// The Linux folder the root of a drive (an upper-case letter) stands for: "/" for Z:, a disc's
// mount point for its letter; empty for a letter no drive has.
std::string DriveFolder(char letter);

}  // namespace vost::kernel
