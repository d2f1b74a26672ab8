#include "sdk/base/file/FindFile.h"

namespace VostGameSDK4th::Base::File {

CFindFile::~CFindFile() { _Close(); }

void CFindFile::_Close() {
  if (m_hFind) FindClose(m_hFind);
  m_hFind = nullptr;
}

bool CFindFile::Find(const std::string& path, WIN32_FIND_DATAA& data) {
  _Close();
  const HANDLE found = FindFirstFileA(path.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return false;
  m_hFind = found;
  return true;
}

bool IsFileExist(const std::string& path) {
  CFindFile find;
  WIN32_FIND_DATAA data;
  return find.Find(path, data);
}

}  // namespace VostGameSDK4th::Base::File
