// Reads string values of one registry key under the current user.
#pragma once

#include "platform/win32/Windows.h"

#include <string>

namespace VostGameSDK4th::Base::File {

class CRegistory {
 public:
  CRegistory() = default;
  CRegistory(const CRegistory&) = delete;
  CRegistory& operator=(const CRegistory&) = delete;
  virtual ~CRegistory();

  // Opens `subKey` for queries, closing what was open first.
  bool Open(const std::string& subKey);
  bool Close();
  // The value's registry type and byte size; 0 (and size 0) without an open key or the value.
  DWORD GetValueSize(const std::string& name, DWORD& size);
  // The text up to its first NUL, or all of it where it has none.
  bool GetString(const std::string& name, std::string& value);

 private:
  HKEY m_hRootKey = HKEY_CURRENT_USER;
  HKEY m_hKey = nullptr;
  std::string m_KeyPath;
};

}  // namespace VostGameSDK4th::Base::File
