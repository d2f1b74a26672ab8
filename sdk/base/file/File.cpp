#include "sdk/base/file/File.h"

namespace VostGameSDK4th::Base::File {

int CFile::Load(const std::string& name) {
  Close();
  m_pTarget = std::make_unique<CFileImpl>();
  if (m_pTarget->Load(name) == 1) return 1;
  Close();
  return 0;
}

// The implementation stays when creation failed; IsOpen is then false.
bool CFile::Create(const std::string& path, bool truncate) {
  Close();
  m_pTarget = std::make_unique<CFileImpl>();
  return m_pTarget->Create(path, truncate);
}

}  // namespace VostGameSDK4th::Base::File
