#include "platform/win32/kernel/HeldFolder.h"
#include "platform/win32/kernel/Descriptor.h"
#include "platform/win32/kernel/FileApi.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace vost::kernel {

namespace {

constexpr unsigned long long kBeneath = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// openat of a name that is no link; a link fails with ELOOP as openat2 fails it (with
// O_DIRECTORY the kernel says ENOTDIR first).
int OpenNoLink(int folder, const std::string& name, int flags, mode_t mode) {
  const int fd = openat(folder, name.c_str(), flags | O_NOFOLLOW, mode);
  struct stat info;
  if (fd < 0 && errno == ENOTDIR && fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
    errno = ELOOP;
  return fd;
}

// Which mount an open file is on: its mount's number where the kernel tells it (a bind mount of
// the same file system differs there), its device otherwise.
bool MountOf(int fd, unsigned long long& mount) {
  struct statx info{};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0) return false;
  mount = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : (static_cast<unsigned long long>(info.stx_dev_major) << 32 | info.stx_dev_minor);
  return true;
}

std::atomic<bool> g_NameWalk{false};

// openat2's rules name by name: each folder opened from the one before without following a link,
// and the mount compared with `root`'s at every step.
int WalkBeneath(int root, const std::string& relative, int flags, mode_t mode) {
  unsigned long long rootMount = 0, mount = 0;
  if (!MountOf(root, rootMount)) return -1;
  const auto onRootMount = [&](int fd) { return MountOf(fd, mount) && mount == rootMount; };
  Descriptor current(fcntl(root, F_DUPFD_CLOEXEC, 0));
  size_t start = 0;
  for (size_t slash; current.Get() >= 0 && (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
    current.Reset(OpenNoLink(current.Get(), relative.substr(start, slash - start), kFolderFlags, 0));
    if (current.Get() >= 0 && !onRootMount(current.Get())) return errno = EXDEV, -1;
  }
  if (current.Get() < 0) return -1;
  // Truncated only once known to be on the root's mount.
  Descriptor last(OpenNoLink(current.Get(), relative.substr(start), (flags & ~O_TRUNC) | O_CLOEXEC, mode));
  if (last.Get() < 0) return -1;
  if (!onRootMount(last.Get())) return errno = EXDEV, -1;
  if ((flags & O_TRUNC) && ftruncate(last.Get(), 0) != 0) return -1;
  return last.Release();
}

}  // namespace

int OpenBeneath(int root, const std::string& relative, int flags, mode_t mode) {
  if (root < 0) return errno = EBADF, -1;
  if (!g_NameWalk.load()) {
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = kBeneath;
    const long fd = syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    // A kernel or a sandbox without openat2 gets the walk.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  }
  return WalkBeneath(root, relative, flags, mode);
}

class HeldFolder {
 public:
  HeldFolder(int fd, std::string linux) : m_Fd(fcntl(fd, F_DUPFD_CLOEXEC, 0)), m_Linux(std::move(linux)), m_Source(fd) {}
  int Source() const { return m_Source; }
  const std::string& Path() const { return m_Linux; }

  // Opens a file `relative` below the folder, its folder the one first met there; -1 with errno
  // set.
  int OpenFile(const std::string& relative, int flags, mode_t mode) const {
    std::string name;
    const Descriptor folder(OpenParent(relative, name));
    return folder.Get() < 0 ? -1 : OpenBeneath(folder.Get(), name, flags, mode);
  }

  // The folder that holds `relative`'s last name, opened below the held one, and that name. The
  // folder first met at a path stays the one there: another put in its place (renamed in, a
  // folder mounted there) fails with ESTALE until this process itself removes or moves it.
  int OpenParent(const std::string& relative, std::string& name) const {
    const size_t slash = relative.rfind('/');
    name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
    return slash == std::string::npos ? OpenBeneath(m_Fd.Get(), ".", kFolderFlags, 0) : OpenFolder(relative.substr(0, slash));
  }

  // The folder `relative` below the held one, the one first met there.
  int OpenFolder(const std::string& relative) const {
    Descriptor opened(OpenBeneath(m_Fd.Get(), relative, kFolderFlags, 0));
    if (opened.Get() >= 0 && !IsFolderMetThere(relative, opened.Get())) return errno = ESTALE, -1;
    return opened.Release();
  }

  // This process removed or moved the folder `relative` (and so all below it): what is made
  // there next is the folder there.
  void Forget(const std::string& relative) const {
    std::lock_guard<std::mutex> guard(m_MetLock);
    std::erase_if(m_Met, [&relative](const auto& met) {
      return met.first.compare(0, relative.size(), relative) == 0 &&
             (met.first.size() == relative.size() || met.first[relative.size()] == '/');
    });
  }

 private:
  bool IsFolderMetThere(const std::string& folder, int fd) const {
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    const Identity identity{info.st_dev, info.st_ino};
    std::lock_guard<std::mutex> guard(m_MetLock);
    return m_Met.emplace(folder, identity).first->second == identity;
  }

  Descriptor m_Fd;
  std::string m_Linux;
  int m_Source;  // the descriptor the holder opened, which names the hold
  typedef std::pair<dev_t, ino_t> Identity;
  mutable std::mutex m_MetLock;
  mutable std::map<std::string, Identity> m_Met;  // each folder below as first met, by its path there
};

namespace {

struct HeldFolders {
  std::mutex lock;
  std::vector<std::shared_ptr<const HeldFolder>> folders;
  std::atomic<bool> any{false};
};

HeldFolders& Held() {
  static auto* held = new HeldFolders;
  return *held;
}

// The held folder `linux` lies below, and its path below it.
std::shared_ptr<const HeldFolder> HolderOf(const std::string& linux, std::string& relative) {
  HeldFolders& held = Held();
  if (!held.any.load()) return nullptr;
  std::lock_guard<std::mutex> guard(held.lock);
  std::shared_ptr<const HeldFolder> deepest;
  for (const auto& folder : held.folders) {
    const std::string& path = folder->Path();
    const bool below = linux.size() > path.size() + 1 && linux.compare(0, path.size(), path) == 0 &&
                       (linux[path.size()] == '/' || path == "/");
    if (below && (!deepest || path.size() > deepest->Path().size())) deepest = folder;
  }
  if (deepest) relative = linux.substr(deepest->Path() == "/" ? 1 : deepest->Path().size() + 1);
  return deepest;
}

// A name's folder and the name as the *at calls take them: below a held folder its folder
// opened there, elsewhere the whole path from the current folder.
class NameAt {
 public:
  explicit NameAt(const std::string& linux) : m_Holder(HolderOf(linux, m_Relative)) {
    if (m_Holder) {
      m_Folder.Reset(m_Holder->OpenParent(m_Relative, m_Name));
      m_Valid = m_Folder.Get() >= 0;
    } else {
      m_Name = linux;
      m_Valid = true;
    }
  }
  bool Valid() const { return m_Valid; }
  int Folder() const { return m_Folder.Get() >= 0 ? m_Folder.Get() : AT_FDCWD; }
  const char* Name() const { return m_Name.c_str(); }
  // The name, a folder, went or moved away by this process.
  void Gone() const {
    if (m_Holder) m_Holder->Forget(m_Relative);
  }
  // A folder this process just made there is the one met there.
  void Made() const {
    if (m_Holder) Descriptor(m_Holder->OpenFolder(m_Relative));
  }

 private:
  std::string m_Relative;
  std::shared_ptr<const HeldFolder> m_Holder;
  Descriptor m_Folder;
  std::string m_Name;
  bool m_Valid = false;
};

}  // namespace

void HoldFolder(int fd, const std::string& linux) {
  HeldFolders& held = Held();
  std::lock_guard<std::mutex> guard(held.lock);
  held.folders.push_back(std::make_shared<const HeldFolder>(fd, linux));
  held.any = true;
}

void EndHolding(int fd) {
  HeldFolders& held = Held();
  if (!held.any.load()) return;
  std::lock_guard<std::mutex> guard(held.lock);
  std::erase_if(held.folders, [fd](const auto& folder) { return folder->Source() == fd; });
  held.any = !held.folders.empty();
}

std::string HeldPathOf(int fd) {
  HeldFolders& held = Held();
  std::lock_guard<std::mutex> guard(held.lock);
  for (const auto& folder : held.folders)
    if (folder->Source() == fd) return folder->Path();
  return "";
}

bool IsBelowHeldFolder(const std::string& linux) {
  std::string relative;
  return HolderOf(linux, relative) != nullptr;
}

int OpenFileAt(const std::string& linux, int flags, mode_t mode) {
  std::string relative;
  if (const auto holder = HolderOf(linux, relative)) return holder->OpenFile(relative, flags, mode);
  return open(linux.c_str(), flags, mode);
}

int OpenFolderAt(const std::string& linux) {
  std::string relative;
  if (const auto holder = HolderOf(linux, relative)) return holder->OpenFolder(relative);
  return open(linux.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool MakeFolderAt(const std::string& linux) {
  const NameAt at(linux);
  if (!at.Valid() || mkdirat(at.Folder(), at.Name(), 0777) != 0) return false;
  at.Made();
  return true;
}

bool RemoveNameAt(const std::string& linux, int atFlags) {
  const NameAt at(linux);
  if (!at.Valid() || unlinkat(at.Folder(), at.Name(), atFlags) != 0) return false;
  at.Gone();
  return true;
}

bool RenameAt(const std::string& from, const std::string& to, bool replace) {
  const NameAt source(from), target(to);
  if (!source.Valid() || !target.Valid()) return false;
  bool renamed = !replace && renameat2(source.Folder(), source.Name(), target.Folder(), target.Name(), RENAME_NOREPLACE) == 0;
  // A file system without the flag: the caller looked for the target just before.
  if (!renamed && (replace || errno == EINVAL))
    renamed = renameat(source.Folder(), source.Name(), target.Folder(), target.Name()) == 0;
  if (!renamed) return false;
  source.Gone();
  target.Gone();
  return true;
}

void MeetFolderOf(const std::string& linux) {
  std::string relative, name;
  if (const auto holder = HolderOf(linux, relative)) Descriptor(holder->OpenParent(relative, name));
}

}  // namespace vost::kernel

void VostWalkHeldFoldersByName(BOOL walk) { vost::kernel::g_NameWalk = walk != FALSE; }
