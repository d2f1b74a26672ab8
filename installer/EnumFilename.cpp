/*
 * Collects paths into one list by walking a folder with a separate finder for each level of
 * recursion, so a subfolder's files enter the list at the point where its parent's listing reached
 * it. Names are joined to the folder as given, so a relative folder yields relative paths.
 */
#include "installer/EnumFilename.h"

#include "sdk/base/util/PathUtil.h"

#include <cstring>

namespace VostGameSDK4th::Base::File {

namespace {

std::string Join(const std::string& folder, const std::string& name) {
  return CollapseBackslashes(ToBackslashPath(folder.empty() ? name : folder + "\\" + name));
}

}  // namespace

void CEnumFilename::Enumerate(const std::string& folder, const std::string& pattern, bool recursive) {
  m_Names.clear();
  _Enumerate(folder, pattern, recursive);
}

void CEnumFilename::_Enumerate(const std::string& folder, const std::string& pattern, bool recursive) {
  CFindFile finder;
  WIN32_FIND_DATAA data;
  for (bool first = true; _FindFile(finder, pattern, data, first, folder); first = false) {
    // Descending into "." would list the same folder again without end, and ".." would climb out
    // of it.
    if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) continue;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      m_Names.push_back(Join(folder, data.cFileName));
    else if (recursive)
      _Enumerate(Join(folder, data.cFileName), pattern, recursive);
  }
}

bool CEnumFilename::_FindFile(CFindFile& finder, const std::string& pattern, WIN32_FIND_DATAA& data, bool first,
                              const std::string& folder) {
  // Later calls continue the search held by the finder, so pattern and folder matter on the first
  // one only.
  return first ? finder.Find(Join(folder, pattern), data) : finder.FindNext(data);
}

}  // namespace VostGameSDK4th::Base::File
