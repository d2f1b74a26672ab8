// Win32 shell links. A saved link is a desktop entry that starts the target in its folder.
#pragma once

#include "platform/win32/WinTypes.h"

typedef const WCHAR* LPCOLESTR;

extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkA;
extern const IID IID_IPersistFile;

struct IShellLinkA : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR folder) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPath(LPCSTR target) = 0;

 protected:
  ~IShellLinkA() = default;
};

struct IPersistFile : public IUnknown {
  // Writes the link to `name` (a Windows path); `remember` has no effect.
  virtual HRESULT STDMETHODCALLTYPE Save(LPCOLESTR name, BOOL remember) = 0;

 protected:
  ~IPersistFile() = default;
};
