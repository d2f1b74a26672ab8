/*
 * Creates the missing folders of a path and later removes just those it created. Make finds the
 * nearest existing folder, the anchor, and goes down from it, recording each level's device, inode
 * and open descriptor. Remove goes back up from the deepest level and checks these identities
 * before it deletes anything. Text and FromText carry the record as a line of words without the
 * descriptors, in which case Remove finds the levels again from the anchor.
 */
#include "platform/win32/kernel/MadeFolders.h"

#include "platform/win32/kernel/Descriptor.h"
#include "platform/win32/kernel/FileApi.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace vost::kernel;

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::string MadeChildPath(const std::string& folder, const std::string& name) { return folder == "/" ? "/" + name : folder + "/" + name; }

// "/a/b" gives "/a" and "/a" gives "/", so repeated calls end at the root.
std::string MadeParentPath(const std::string& linux) {
  const size_t slash = linux.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : linux.substr(0, slash);
}

// Device and inode together identify a folder whatever its path is now. The outputs are written
// only on success.
bool FolderIdentityOf(int fd, uint64_t& device, uint64_t& inode) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  device = info.st_dev;
  inode = info.st_ino;
  return true;
}

// Whether `name` in the open folder `parent` is, itself and not through a link, the folder known
// by `device` and `inode`.
bool IsFolderMadeThere(int parent, const std::string& name, uint64_t device, uint64_t inode) {
  struct stat info;
  return fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) && info.st_dev == device &&
         info.st_ino == inode;
}

// Where an open folder is now, for a person and for the folder listings.
std::string LinuxPathOfFolder(int fd) {
  char path[4096];
  // readlink writes no terminator, so the returned length bounds the string.
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// Hex keeps a name with spaces or line breaks a single word in the text: "a b" becomes 612062. An
// empty string needs a mark of its own, "-", or the word would be lost.
std::string HexOfBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex.empty() ? "-" : hex;
}

bool BytesOfHex(const std::string& hex, std::string& bytes) {
  bytes.clear();
  if (hex == "-") return true;
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair = hex.substr(i, 2);
    // Checked before stoi, which would also accept a sign or leading space.
    if (pair.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return true;
}

}  // namespace

VostMadeFolders::~VostMadeFolders() { Forget(); }

// Closes the descriptors and drops the levels, but leaves the folders on disk. Resetting the
// anchor to -1 lets the destructor call this again without closing a descriptor twice.
void VostMadeFolders::Forget() {
  for (Level& level : m_Levels)
    if (level.fd >= 0) close(level.fd);
  if (m_AnchorFd >= 0) close(m_AnchorFd);
  m_AnchorFd = -1;
  m_Levels.clear();
}

bool VostMadeFolders::Make(const std::string& folder) {
  Forget();
  const ResolvedPath resolved = ResolvePath(folder.c_str());
  // The folder is already there: success with no levels recorded, so there is nothing to remove
  // later.
  if (resolved.error == 0) return true;
  if (resolved.error != ERROR_FILE_NOT_FOUND && resolved.error != ERROR_PATH_NOT_FOUND) return Fail(resolved.error, false);
  // The nearest folder that is there (links above it are the path's own); the names below it go.
  std::vector<std::string> missing;
  std::string anchor = resolved.linux;
  struct stat info;
  // With only "/srv" present, "/srv/a/b" puts "b" and then "a" at the front of the list, leaving
  // a, b and the anchor "/srv". An error other than ENOENT also stops the climb.
  while (stat(anchor.c_str(), &info) != 0 && errno == ENOENT && anchor != "/") {
    missing.insert(missing.begin(), anchor.substr(anchor.rfind('/') + 1));
    anchor = MadeParentPath(anchor);
  }
  m_Anchor = anchor;
  m_AnchorFd = open(anchor.c_str(), kOpenFolderFlags);
  // errno may still be 0 when the descriptor is open but no folder, hence ENOTDIR instead.
  if (m_AnchorFd < 0 || !FolderIdentityOf(m_AnchorFd, m_AnchorDevice, m_AnchorInode)) return Fail(ErrorOfErrno(errno ? errno : ENOTDIR), false);
  std::string at = anchor;
  int parent = m_AnchorFd;
  for (const std::string& name : missing) {
    Level level{name};
    const FolderChange change(MadeChildPath(at, name));
    // Made relative to the open parent, so renaming a folder higher up does not divert the levels
    // below.
    level.made = mkdirat(parent, name.c_str(), 0777) == 0;
    // EEXIST means the folder appeared since the climb. It is used but not marked as made, so
    // Remove leaves it. On other errors the levels already recorded stay, and Remove can still
    // take them back.
    if (!level.made && errno != EEXIST) return Fail(ErrorOfErrno(errno), false);
    if (level.made) change.Done(true);
    // Never through a link, whoever put it there.
    level.fd = openat(parent, name.c_str(), kOpenFolderFlags | O_NOFOLLOW);
    if (level.fd < 0 || !FolderIdentityOf(level.fd, level.device, level.inode)) {
      // Worked out before close, which may change errno. A link opened with these flags can fail
      // with ENOTDIR as well as ELOOP.
      const DWORD error = errno == ENOTDIR || errno == ELOOP ? ERROR_STOPPED_ON_SYMLINK : ErrorOfErrno(errno);
      if (level.fd >= 0) close(level.fd);
      // Recorded without an identity: Count includes it, but Remove finds no match for it and
      // passes it over.
      if (level.made) m_Levels.push_back(Level{name, 0, 0, true, -1});
      return Fail(error, false);
    }
    parent = level.fd;
    at = MadeChildPath(at, name);
    m_Levels.push_back(level);
  }
  return true;
}

// Null means no level is recorded; INVALID_HANDLE_VALUE means the deepest folder could not be
// opened or is another one now. It is opened afresh by name and compared with the record, so a
// replacement under the same name is refused. Needs the descriptors Make left.
HANDLE VostMadeFolders::OpenMade(DWORD share) const {
  if (m_Levels.empty()) return nullptr;
  const Level& folder = m_Levels.back();
  const int parent = m_Levels.size() > 1 ? m_Levels[m_Levels.size() - 2].fd : m_AnchorFd;
  if (parent < 0 || folder.fd < 0) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  Descriptor opened(openat(parent, folder.name.c_str(), kOpenFolderFlags | O_NOFOLLOW));
  uint64_t device = 0, inode = 0;
  if (opened.Get() < 0 || !FolderIdentityOf(opened.Get(), device, inode) || device != folder.device || inode != folder.inode)
    return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  return FolderHandle(opened.Release(), share == 0);
}

size_t VostMadeFolders::Count() const {
  size_t count = 0;
  for (const Level& level : m_Levels) count += level.made ? 1 : 0;
  return count;
}

// The anchor comes first, then the levels from the top down. Anchor "/srv" (device 2049, inode 12)
// with a made level "a" (inode 40) reads "2049 12 2f737276 2049 40 1 61".
std::string VostMadeFolders::Text() const {
  std::ostringstream text;
  text << m_AnchorDevice << ' ' << m_AnchorInode << ' ' << HexOfBytes(m_Anchor);
  for (const Level& level : m_Levels) text << ' ' << level.device << ' ' << level.inode << ' ' << level.made << ' ' << HexOfBytes(level.name);
  return text.str();
}

bool VostMadeFolders::FromText(const std::string& text) {
  Forget();
  std::istringstream in(text);
  std::string anchor;
  if (!(in >> m_AnchorDevice >> m_AnchorInode >> anchor) || !BytesOfHex(anchor, m_Anchor) || m_Anchor.empty() || m_Anchor[0] != '/')
    return false;
  for (Level level; in >> level.device >> level.inode >> level.made >> anchor;) {
    // A level must be a single plain name, since Remove hands it to openat and unlinkat, and a
    // slash or ".." would lead out of the parent.
    if (!BytesOfHex(anchor, level.name) || level.name.empty() || level.name.find('/') != std::string::npos || level.name == "." ||
        level.name == "..") {
      m_Levels.clear();
      return false;
    }
    m_Levels.push_back(level);
  }
  // The loop ends at the first read that fails; the result is true only if that read met the end
  // of the text.
  return in.eof();
}

std::vector<std::string> VostMadeFolders::Remove(HANDLE spare) {
  std::vector<std::string> removed;
  ULONGLONG spareDevice = 0, spareInode = 0;
  const bool spared = spare && VostGetFileIdentity(spare, &spareDevice, &spareInode);
  // The folder above each level: held since Make, or walked to from the anchor, known by identity.
  Descriptor anchor(m_AnchorFd >= 0 ? fcntl(m_AnchorFd, F_DUPFD_CLOEXEC, 0) : open(m_Anchor.c_str(), kOpenFolderFlags));
  uint64_t device = 0, inode = 0;
  // If another folder now stands at the anchor, nothing is touched.
  if (anchor.Get() < 0 || !FolderIdentityOf(anchor.Get(), device, inode) || device != m_AnchorDevice || inode != m_AnchorInode)
    return removed;
  std::vector<int> walked;  // opened here, closed before returning
  std::vector<int> parents;
  int parent = anchor.Get();
  // For levels a, b, c this collects the parents anchor, a, b. A level that cannot be opened or
  // has another identity becomes -1, and so do the parents of those below it, which are then
  // skipped.
  for (const Level& level : m_Levels) {
    parents.push_back(parent);
    int fd = level.fd;
    if (fd < 0 && parent >= 0) {
      fd = openat(parent, level.name.c_str(), kOpenFolderFlags | O_NOFOLLOW);
      if (fd >= 0) walked.push_back(fd);
      if (fd >= 0 && (!FolderIdentityOf(fd, device, inode) || device != level.device || inode != level.inode)) fd = -1;
    }
    parent = fd;
  }
  for (size_t i = m_Levels.size(); i-- > 0;) {
    const Level& level = m_Levels[i];
    if (!level.made) break;  // a folder of someone else's keeps those above it
    const bool isSpare = spared && level.device == spareDevice && level.inode == spareInode;
    // A level that is spared, moved or replaced is passed over, and the ones above it still get
    // their turn.
    if (parents[i] < 0 || isSpare || !IsFolderMadeThere(parents[i], level.name, level.device, level.inode)) continue;
    // Built from where the parent is now, for the notice and the result; the removal itself goes
    // through the descriptor.
    const std::string path = MadeChildPath(LinuxPathOfFolder(parents[i]), level.name);
    const FolderChange change(path);
    // Only an empty folder can go. If this one stays, its parents are not empty either, so the
    // loop ends.
    if (unlinkat(parents[i], level.name.c_str(), AT_REMOVEDIR) != 0) break;
    change.Done(false);
    removed.push_back(WindowsPathOf(path));
  }
  for (const int fd : walked) close(fd);
  SetLastError(ERROR_SUCCESS);
  return removed;
}
