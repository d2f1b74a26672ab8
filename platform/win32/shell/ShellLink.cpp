#include "platform/win32/shell/ShellLink.h"

#include "platform/win32/com/ComObject.h"
#include "platform/win32/gdi/ComClassRegistry.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/Text.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace vost::shell {

namespace {

// A string value of a desktop entry: backslashes and control characters escaped.
std::string EntryString(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// One argument of an Exec line: quoted when it holds a reserved character, with ", `, $ and the
// backslash escaped inside the quotes; "%" doubled so it is no field code. The line is then a string value.
std::string ExecArgument(const std::string& argument) {
  const bool quote = argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
  std::string out = quote ? "\"" : "";
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return EntryString(out);
}

std::string StemOf(const std::string& linux) {
  std::string name = linux.substr(linux.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The Linux form of a Windows path that may not exist yet (its folder must).
bool LinuxPathOf(const std::string& windows, std::string& linux) {
  kernel::ResolvedPath resolved = kernel::ResolvePath(windows.c_str());
  if (resolved.error && resolved.error != ERROR_FILE_NOT_FOUND) return false;
  linux = resolved.linux;
  return true;
}

// Never through a symbolic link in the entry's place: what it leads to, or the file a link to
// nothing would make, is no entry of ours (and would be made executable).
bool WriteWhole(const std::string& linux, const std::string& text) {
  int fd = open(linux.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0755);
  if (fd < 0) return false;
  bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The mode given to open is masked; a launcher must be executable.
  written = fchmod(fd, 0755) == 0 && written;
  return close(fd) == 0 && written;
}

std::string NarrowName(LPCOLESTR name) {
  char buffer[MAX_PATH * 2] = {};
  int length = WideCharToMultiByte(CP_ACP, 0, name, -1, buffer, sizeof buffer, nullptr, nullptr);
  return length > 0 ? std::string(buffer) : std::string();
}

class ShellLink : public com::ComObject<com::Implements<IShellLinkA, &IID_IShellLinkA>,
                                        com::Implements<IPersistFile, &IID_IPersistFile>> {
 public:
  HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR folder) override {
    if (!folder) return E_INVALIDARG;
    m_Folder = folder;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPath(LPCSTR target) override {
    if (!target) return E_INVALIDARG;
    m_Target = target;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR name, BOOL) override {
    if (!name) return E_INVALIDARG;
    std::string link, target, folder;
    if (!LinuxPathOf(NarrowName(name), link) || !LinuxPathOf(m_Target, target)) return E_FAIL;
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + EntryString(StemOf(link)) +
                        "\nExec=" + ExecArgument(target) + "\n";
    if (!m_Folder.empty() && LinuxPathOf(m_Folder, folder)) entry += "Path=" + EntryString(folder) + "\n";
    return WriteWhole(link, entry) ? S_OK : E_FAIL;
  }

 private:
  std::string m_Target;
  std::string m_Folder;
};

HRESULT CreateShellLink(REFIID iid, void** object) { return com::QueryNewObject(new ShellLink(), iid, object); }

const bool kShellLinkClassRegistered = [] {
  VostRegisterComClass(CLSID_ShellLink, &CreateShellLink);
  return true;
}();

}  // namespace

}  // namespace vost::shell
