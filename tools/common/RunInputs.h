// What a run of a program of tools/ reads, and the one rule every output it writes keeps to it:
// an output is never an input, never lies inside a folder being read, and a folder the run fills
// as its own never holds an input. Places are compared by what the kernel knows of them (device
// and inode), so that no spelling, link or hard link of a name slips past; a place not there yet
// is known by the deepest folder above it that is, and the names below that.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace ToolApp {

namespace fs = std::filesystem;

// A file or folder as the kernel knows it, whatever name reaches it.
struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

// A path as a place on disk.
struct Place {
  std::string given;                 // as the program was given it, for messages
  bool folder = false;               // read as a folder (an input's kind)
  std::vector<Identity> there;       // the deepest part of it that is there, then each folder above
  std::vector<std::string> missing;  // the names below there[0] that are not there, outermost first
  bool Exists() const { return missing.empty() && !there.empty(); }
};

// The place `given` names now (relative to the current folder), links followed.
inline Place PlaceOf(const std::string& given, bool folder = false) {
  Place place{given, folder, {}, {}};
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::absolute(given, error), error);
  if (error) path = fs::absolute(given, error).lexically_normal();
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  for (fs::path at = path;; at = at.parent_path()) {
    struct stat info {};
    if (::stat(at.c_str(), &info) == 0)
      place.there.push_back({info.st_dev, info.st_ino});
    else if (place.there.empty())
      place.missing.insert(place.missing.begin(), at.filename().string());
    if (!at.has_relative_path()) break;
  }
  return place;
}

// Whether `first` and `second` are one place.
inline bool IsSamePlace(const Place& first, const Place& second) {
  return !first.there.empty() && !second.there.empty() && first.there[0] == second.there[0] &&
         first.missing == second.missing;
}

// Whether `outer` is a folder above `inner`.
inline bool IsAbove(const Place& outer, const Place& inner) {
  if (outer.there.empty() || inner.there.empty()) return false;
  if (outer.Exists()) {
    const auto above = inner.there.begin() + (inner.Exists() ? 1 : 0);
    return std::find(above, inner.there.end(), outer.there[0]) != inner.there.end();
  }
  // A place not there yet holds only what lies below the same folder, under the same names.
  return outer.there[0] == inner.there[0] && inner.missing.size() > outer.missing.size() &&
         std::equal(outer.missing.begin(), outer.missing.end(), inner.missing.begin());
}

// What a run writes: a file (or a folder it writes files of its own names into), or a folder it
// fills as its own (the demo data, a game folder, a program's frames and the data it plays).
enum class OutputKind { kFile, kOwnFolder };

// Why `output` may not be written by a run that reads `input`; "" when it may.
inline std::string ClashRefusal(const Place& input, const Place& output, OutputKind kind) {
  if (IsSamePlace(output, input))
    return output.given + ": is " + input.given +
           (input.folder ? ", the folder read: the output would be written into it"
                         : ", the file read: the output would replace it");
  if (input.folder && IsAbove(input, output))
    return output.given + ": is inside " + input.given + ", the folder read: the output would be written into it";
  if (kind == OutputKind::kOwnFolder && IsAbove(output, input))
    return output.given + ": holds " + input.given + ", which is read: an output may not hold what its run reads";
  return "";
}

// The files and folders this run reads, each known from when it is named; every output the
// tools' shared code writes or makes is checked against them.
class CRunInputs {
 public:
  static CRunInputs& Get() {
    static CRunInputs inputs;
    return inputs;
  }
  // A file or folder the run reads from now on, as given (relative to the current folder).
  void Add(const std::string& given, bool folder) {
    Place place = PlaceOf(given, folder);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Places.push_back(std::move(place));
  }
  // Why `output` may not be written by this run; "" when it may.
  std::string Refusal(const std::string& output, OutputKind kind) const {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Places.empty()) return "";
    const Place place = PlaceOf(output);
    for (const Place& input : m_Places)
      if (std::string why = ClashRefusal(input, place, kind); !why.empty()) return why;
    return "";
  }

 private:
  mutable std::mutex m_Lock;
  std::vector<Place> m_Places;
};

}  // namespace ToolApp
