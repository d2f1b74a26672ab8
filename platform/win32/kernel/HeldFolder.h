// Inside the kernel layer: folders a program holds open and changes only through their open
// descriptor. A path below a held folder (by the Linux path it was held by) is never walked by its
// string: each change there starts from the held descriptor and refuses, at the step that meets
// it, a symbolic link, a name that leads out of the folder or another file system (a mount,
// bind mounts included) on the way. The held folder itself renamed away, its steps still land in
// it, and nothing of what now stands at its old path is touched. The one step below an open
// folder (OpenBeneath) is also the tools' own, for the folders a run made and holds.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace vost::kernel {

class HeldFolder;

// From now until EndHolding(fd), changes below `linux` go through the open folder `fd` (a copy
// of it is kept, so a change under way keeps its folder).
void HoldFolder(int fd, const std::string& linux);
void EndHolding(int fd);
// The Linux path `fd` is held by, as the disk spelled it when it was held; empty when not held.
std::string HeldPathOf(int fd);

// Opens `relative` below the open folder `root` as openat2 does with RESOLVE_BENEATH,
// RESOLVE_NO_SYMLINKS and RESOLVE_NO_XDEV (walked name by name where the kernel refuses openat2):
// `relative` holds no "..". -1 with errno set: ELOOP for a link on the way, EXDEV for
// another file system.
int OpenBeneath(int root, const std::string& relative, int flags, mode_t mode);

// The changes of the file layer, each by the path on disk it resolved: relative to a held folder
// when the path lies below one, as the system call by path otherwise. -1 or false with errno set;
// a link on the way below a held folder fails with ELOOP, another file system with EXDEV, a
// folder on the way other than the one first met at its path with ESTALE.
int OpenFileAt(const std::string& linux, int flags, mode_t mode);
// A folder, below a held folder the one first met at its path.
int OpenFolderAt(const std::string& linux);
bool MakeFolderAt(const std::string& linux);
// `atFlags` 0 removes a file (or a link), AT_REMOVEDIR an empty folder.
bool RemoveNameAt(const std::string& linux, int atFlags);
// With `replace` false an existing target is never replaced, however late it appeared.
bool RenameAt(const std::string& from, const std::string& to, bool replace);
// Whether `linux` lies below a held folder (the folder itself not included).
bool IsBelowHeldFolder(const std::string& linux);
// A look at `linux` below a held folder: the folder that holds it is met (see below) before a
// change there, so that another folder put in its place later is refused (ESTALE). A folder
// below a held one stays the folder first met at its path until this process removes or moves it.
void MeetFolderOf(const std::string& linux);

}  // namespace vost::kernel
