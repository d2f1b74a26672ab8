/*
 * Builds Windows attributes from a file's mode and from an extended attribute holding the flags
 * Linux has no place for. AttributesOf asks a process-wide cache first and reads the extended
 * attribute only when the cache has no settled entry. StoreAttributes writes the attribute without
 * touching the cache: the moved change time makes the old entry stale.
 */
#include "platform/win32/kernel/FileAttributes.h"

#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <sys/xattr.h>

namespace vost::kernel {

namespace {

constexpr const char* kAttributeName = "user.vost.attributes";
// Only these bits are stored or read back; the read-only and directory flags come from the file's
// mode.
constexpr DWORD kStoredMask = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr size_t kLargestCache = 65536;
// File times follow a coarse clock: a change within this time after a read may keep the time.
constexpr long long kSettleNanoseconds = 100000000LL;

long long Nanoseconds(const timespec& time) { return time.tv_sec * 1000000000LL + time.tv_nsec; }

// The extras read from files, by file and change time: every change of an extended attribute
// moves the file's change time. An entry read before that time had settled is read again.
class StoredCache {
 public:
  // An entry serves only if the change time is the same and it was read over 0.1 s after that
  // change. Changed at 5.00 s and read at 5.05 s, it is refused; read at 5.20 s, it is used.
  bool Find(const struct stat& info, DWORD& extras) {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Entries.find(Key{info.st_dev, info.st_ino});
    if (it == m_Entries.end() || it->second.changed != Nanoseconds(info.st_ctim) ||
        it->second.read - it->second.changed <= kSettleNanoseconds)
      return false;
    extras = it->second.extras;
    return true;
  }
  void Keep(const struct stat& info, DWORD extras) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::lock_guard<std::mutex> guard(m_Lock);
    // At the limit the whole cache is dropped, which costs only fresh reads.
    if (m_Entries.size() >= kLargestCache) m_Entries.clear();
    m_Entries[Key{info.st_dev, info.st_ino}] = Entry{Nanoseconds(info.st_ctim), Nanoseconds(now), extras};
  }

 private:
  struct Key {
    dev_t device;
    ino_t inode;
    bool operator==(const Key& other) const { return device == other.device && inode == other.inode; }
  };
  struct KeyHash {
    size_t operator()(const Key& key) const { return std::hash<ino_t>()(key.inode) ^ (std::hash<dev_t>()(key.device) << 1); }
  };
  struct Entry {
    long long changed;
    long long read;
    DWORD extras;
  };
  std::mutex m_Lock;
  std::unordered_map<Key, Entry, KeyHash> m_Entries;
};

StoredCache& Cache() {
  // Never deleted, so it stays usable while the program shuts down.
  static auto* cache = new StoredCache;
  return *cache;
}

// `info` must describe the file `linux` names, since the result is kept under its device and
// inode.
DWORD CachedStoredAttributes(const std::string& linux, const struct stat& info) {
  DWORD extras = 0;
  if (Cache().Find(info, extras)) return extras;
  extras = StoredAttributes(linux);
  Cache().Keep(info, extras);
  return extras;
}

}  // namespace

DWORD StoredAttributes(const std::string& linux) {
  char text[16];
  // One byte is held back for the terminator, which getxattr does not write. A missing, empty or
  // too long value counts as no flags.
  ssize_t length = getxattr(linux.c_str(), kAttributeName, text, sizeof text - 1);
  if (length <= 0) return 0;
  text[length] = 0;
  return static_cast<DWORD>(std::strtoul(text, nullptr, 16)) & kStoredMask;
}

DWORD AttributesOf(const std::string& linux, const struct stat& info) {
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : S_ISREG(info.st_mode) ? 0 : FILE_ATTRIBUTE_DEVICE;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  attributes |= CachedStoredAttributes(linux, info);
  // FILE_ATTRIBUTE_NORMAL stands only alone, when no other flag is set.
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool StoreAttributes(const std::string& linux, DWORD attributes) {
  const DWORD extras = attributes & kStoredMask;
  if (!extras) {
    // With no flags to keep, an absent attribute or a file system without them is already the
    // wanted state.
    if (removexattr(linux.c_str(), kAttributeName) == 0 || errno == ENODATA || errno == ENOTSUP) return true;
    return Fail(ErrorOfErrno(errno), false);
  }
  char text[16];
  // Hexadecimal without a prefix, as StoredAttributes parses it: hidden and archive, 0x02 and
  // 0x20, are written as "22".
  int length = std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(extras));
  if (setxattr(linux.c_str(), kAttributeName, text, static_cast<size_t>(length), 0) == 0) return true;
  return Fail(errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ErrorOfErrno(errno), false);
}

}  // namespace vost::kernel
