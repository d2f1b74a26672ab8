#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace vost::kernel {
namespace {

// One converter per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_Handle(iconv_open(to, from)) {}
  ~Converter() {
    if (m_Handle != reinterpret_cast<iconv_t>(-1)) iconv_close(m_Handle);
  }
  // Converts the whole input; false at the first invalid or incomplete sequence.
  bool Convert(const char* input, size_t length, std::vector<char>& out) {
    if (m_Handle == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(m_Handle, nullptr, nullptr, nullptr, nullptr);
    out.assign(length * 4 + 16, 0);
    char* in = const_cast<char*>(input);
    size_t inLeft = length;
    char* to = out.data();
    size_t toLeft = out.size();
    while (inLeft > 0) {
      if (iconv(m_Handle, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1)) continue;
      if (errno != E2BIG) return false;
      size_t used = static_cast<size_t>(to - out.data());
      out.resize(out.size() * 2);
      to = out.data() + used;
      toLeft = out.size() - used;
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return true;
  }

 private:
  iconv_t m_Handle;
};

enum Direction { kCp932ToUtf8, kUtf8ToCp932, kCp932ToWide, kWideToCp932, kUtf8ToWide, kWideToUtf8, kDirections };

bool Convert(Direction direction, const void* input, size_t bytes, std::vector<char>& out) {
  static const char* const kNames[kDirections][2] = {
      {"UTF-8", "CP932"}, {"CP932", "UTF-8"}, {"WCHAR_T", "CP932"}, {"CP932", "WCHAR_T"}, {"WCHAR_T", "UTF-8"}, {"UTF-8", "WCHAR_T"},
  };
  thread_local std::unique_ptr<Converter> converters[kDirections];
  auto& converter = converters[direction];
  if (!converter) converter = std::make_unique<Converter>(kNames[direction][0], kNames[direction][1]);
  return converter->Convert(static_cast<const char*>(input), bytes, out);
}

bool ConvertText(Direction direction, std::string_view text, std::string& out) {
  std::vector<char> buffer;
  if (!Convert(direction, text.data(), text.size(), buffer)) return false;
  out.assign(buffer.begin(), buffer.end());
  return true;
}

bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

bool Cp932ToUtf8(std::string_view text, std::string& out) {
  if (IsAscii(text)) return out.assign(text), true;
  return ConvertText(kCp932ToUtf8, text, out);
}

bool Utf8ToCp932(std::string_view text, std::string& out) {
  if (IsAscii(text)) return out.assign(text), true;
  return ConvertText(kUtf8ToCp932, text, out);
}

std::string Cp932ToUtf8OrRaw(std::string_view text) {
  std::string out;
  return Cp932ToUtf8(text, out) ? out : std::string(text);
}

std::string Utf8ToCp932OrRaw(std::string_view text) {
  std::string out;
  return Utf8ToCp932(text, out) ? out : std::string(text);
}

}  // namespace vost::kernel

using namespace vost::kernel;

UINT GetACP() { return 932; }

BOOL IsDBCSLeadByte(BYTE byte) { return IsLeadByte(byte) ? TRUE : FALSE; }

namespace {

bool IsSupportedPage(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == 932 || codePage == CP_UTF8;
}

// Copies `count` units of the converted text into the caller's buffer by the Win32 size rules.
template <class Unit>
int Deliver(const std::vector<char>& converted, Unit* destination, int destinationLength) {
  int count = static_cast<int>(converted.size() / sizeof(Unit));
  if (destinationLength == 0) return count;
  if (count > destinationLength) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
  std::memcpy(destination, converted.data(), converted.size());
  return count;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR source, int sourceLength, LPWSTR destination,
                        int destinationLength) {
  if (!IsSupportedPage(codePage) || !source || sourceLength < -1 || destinationLength < 0)
    return Fail(ERROR_INVALID_PARAMETER, 0);
  size_t bytes = sourceLength == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
  if (bytes == 0) return Fail(ERROR_INVALID_PARAMETER, 0);
  std::vector<char> converted;
  if (!Convert(codePage == CP_UTF8 ? kUtf8ToWide : kCp932ToWide, source, bytes, converted))
    return Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
  return Deliver(converted, destination, destinationLength);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceLength, LPSTR destination,
                        int destinationLength, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!IsSupportedPage(codePage) || !source || sourceLength < -1 || destinationLength < 0)
    return Fail(ERROR_INVALID_PARAMETER, 0);
  size_t units = sourceLength == -1 ? std::wcslen(source) + 1 : static_cast<size_t>(sourceLength);
  if (units == 0) return Fail(ERROR_INVALID_PARAMETER, 0);
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  const Direction direction = codePage == CP_UTF8 ? kWideToUtf8 : kWideToCp932;
  std::vector<char> converted;
  if (Convert(direction, source, units * sizeof(WCHAR), converted)) return Deliver(converted, destination, destinationLength);
  // Characters without a Shift-JIS form become the default character, one at a time.
  std::vector<char> all;
  for (size_t i = 0; i < units; ++i) {
    std::vector<char> one;
    if (!Convert(direction, source + i, sizeof(WCHAR), one)) {
      one.assign(1, defaultChar ? *defaultChar : '?');
      if (usedDefaultChar) *usedDefaultChar = TRUE;
    }
    all.insert(all.end(), one.begin(), one.end());
  }
  return Deliver(all, destination, destinationLength);
}
