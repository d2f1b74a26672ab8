#include "platform/win32/kernel/FileAttributes.h"

#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/xattr.h>

namespace vost::kernel {

namespace {

constexpr const char* kAttributeName = "user.vost.attributes";
constexpr DWORD kStoredMask = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

DWORD StoredAttributes(const std::string& linux) {
  char text[16];
  ssize_t length = getxattr(linux.c_str(), kAttributeName, text, sizeof text - 1);
  if (length <= 0) return 0;
  text[length] = 0;
  return static_cast<DWORD>(std::strtoul(text, nullptr, 16)) & kStoredMask;
}

DWORD AttributesOf(const std::string& linux, const struct stat& info) {
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  attributes |= StoredAttributes(linux);
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool StoreAttributes(const std::string& linux, DWORD attributes) {
  const DWORD extras = attributes & kStoredMask;
  if (!extras) {
    if (removexattr(linux.c_str(), kAttributeName) == 0 || errno == ENODATA || errno == ENOTSUP) return true;
    return Fail(ErrorOfErrno(errno), false);
  }
  char text[16];
  int length = std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(extras));
  if (setxattr(linux.c_str(), kAttributeName, text, static_cast<size_t>(length), 0) == 0) return true;
  return Fail(errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ErrorOfErrno(errno), false);
}

}  // namespace vost::kernel
