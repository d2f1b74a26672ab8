/*
 * Holds at most one open key and reads its values by name. Open comes first; the key then stays
 * open until Close, another Open or the destructor.
 */
#include "installer/Registory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace VostGameSDK4th::Base::File {

CRegistory::~CRegistory() { Close(); }

bool CRegistory::Open(const std::string& subKey) {
  Close();
  if (RegOpenKeyExA(m_hRootKey, subKey.c_str(), 0, KEY_QUERY_VALUE, &m_hKey) != ERROR_SUCCESS) {
    // Cleared first so that Close does not hand a handle from a failed open to RegCloseKey.
    m_hKey = nullptr;
    Close();
    return false;
  }
  m_KeyPath = subKey;
  return true;
}

bool CRegistory::Close() {
  bool closed = true;
  if (m_hKey) closed = RegCloseKey(m_hKey) == ERROR_SUCCESS;
  m_hKey = nullptr;
  m_KeyPath.clear();
  return closed;
}

DWORD CRegistory::GetValueSize(const std::string& name, DWORD& size) {
  size = 0;
  DWORD type = 0;
  if (!m_hKey || RegQueryValueExA(m_hKey, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    size = 0;
    return 0;
  }
  return type;
}

bool CRegistory::GetString(const std::string& name, std::string& value) {
  value.clear();
  DWORD size = 0;
  GetValueSize(name, size);
  // Size 0 also stands for no open key, so the query below runs only with a valid handle.
  if (size == 0) return false;
  std::vector<char> buffer(size);
  if (RegQueryValueExA(m_hKey, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  // A value stored without its NUL ends with its last byte.
  const size_t length = std::min<size_t>(size, buffer.size());
  // The bound matters for unterminated data: three stored bytes abc give "abc" without reading a
  // fourth.
  value.assign(buffer.data(), strnlen(buffer.data(), length));
  return true;
}

}  // namespace VostGameSDK4th::Base::File
