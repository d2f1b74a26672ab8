// The full paths of the files below a folder, depth first, in the order the folder lists them.
#pragma once

#include "sdk/base/file/FindFile.h"

#include <string>
#include <vector>

namespace VostGameSDK4th::Base::File {

class CEnumFilename {
 public:
  CEnumFilename() = default;
  CEnumFilename(const CEnumFilename&) = delete;
  CEnumFilename& operator=(const CEnumFilename&) = delete;
  virtual ~CEnumFilename() = default;

  // Lists the files matching `pattern` in `folder` and, when recursive, in the subfolders whose
  // names match it.
  void Enumerate(const std::string& folder, const std::string& pattern, bool recursive);
  int GetCount() const { return static_cast<int>(m_Names.size()); }
  // Needs index < GetCount().
  std::string GetName(int index) const { return m_Names[static_cast<size_t>(index)]; }

 private:
  void _Enumerate(const std::string& folder, const std::string& pattern, bool recursive);
  static bool _FindFile(CFindFile& finder, const std::string& pattern, WIN32_FIND_DATAA& data, bool first,
                        const std::string& folder);

  std::vector<std::string> m_Names;
};

}  // namespace VostGameSDK4th::Base::File
