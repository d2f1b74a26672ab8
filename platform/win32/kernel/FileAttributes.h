// Inside the kernel layer: the attributes Linux has no bits for (HIDDEN, SYSTEM, ARCHIVE) live in
// an extended attribute of the file; READONLY stays the write bits.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>
#include <sys/stat.h>

namespace vost::kernel {

// The attributes of an existing file or folder, from its status and the stored extras.
DWORD AttributesOf(const std::string& linux, const struct stat& info);
// The stored extras alone (0 when none are stored).
DWORD StoredAttributes(const std::string& linux);
// Keeps the extras of `attributes`; false with the error set (ERROR_NOT_SUPPORTED where the
// file system has no user extended attributes and some extra is asked for).
bool StoreAttributes(const std::string& linux, DWORD attributes);

// The free bytes GetDiskFreeSpaceExA answers for the folder `linux`: the measured ones unless a
// test pinned them there.
ULONGLONG PinnedFreeSpace(const std::string& linux, ULONGLONG measured);

}  // namespace vost::kernel
