#include "sdk/base/file/FindFile.h"

namespace VostGameSDK4th::Base::File {

CFindFile::~CFindFile() { Close(); }

void CFindFile::Close() {
  if (m_hFind) FindClose(m_hFind);
  m_hFind = nullptr;
}

bool CFindFile::Find(const std::string& path, WIN32_FIND_DATAA& data) {
  Close();
  const HANDLE found = FindFirstFileA(path.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return false;
  m_hFind = found;
  return true;
}

bool CFindFile::Exists(const std::string& path) {
  WIN32_FIND_DATAA data;
  return Find(path, data);
}

bool CFindFile::FindNext(WIN32_FIND_DATAA& data) { return m_hFind && FindNextFileA(m_hFind, &data); }

std::string CFindFile::FoundNameForPerson() const {
  if (!m_hFind) return "";
  std::string name(MAX_PATH, '\0');
  DWORD length = VostFoundNameForPerson(m_hFind, name.data(), DWORD(name.size()));
  if (length >= name.size()) {
    name.resize(length);
    length = VostFoundNameForPerson(m_hFind, name.data(), length);
  }
  name.resize(length < name.size() ? length : 0);
  return name;
}

// The attributes answer from the platform's cached folder listings, where a search would
// list the folder again; a name with wildcards is only ever itself.
bool IsFileExist(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace VostGameSDK4th::Base::File
