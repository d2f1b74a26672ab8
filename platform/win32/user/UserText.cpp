#include "platform/win32/user/UserText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vost::user {
namespace {

// The bytes iconv stopped at that make one character it could not convert: a UTF-8 character
// whole (its lead byte and the continuation bytes after it), else one byte.
size_t UnconvertedBytes(bool fromUtf8, const char* at, size_t left) {
  size_t bytes = 1;
  if (!fromUtf8) return bytes;
  while (bytes < left && bytes < 4 && (static_cast<unsigned char>(at[bytes]) & 0xC0) == 0x80) ++bytes;
  return bytes;
}

// Converts with iconv; a character the target code page cannot hold, or a byte sequence the
// source code page does not know, becomes one '?'.
std::string Convert(const char* to, const char* from, const std::string& text) {
  const bool fromUtf8 = std::strcmp(from, "UTF-8") == 0;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  std::vector<char> buffer(text.size() * 4 + 16);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(buffer.data(), dst - buffer.data());
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back('?');
      const size_t skipped = UnconvertedBytes(fromUtf8, in, inLeft);
      in += skipped;
      inLeft -= skipped;
    }
  }
  iconv_close(cd);
  return out;
}

// The bytes of the UTF-8 character that starts at `at` (a stray byte counts alone).
size_t CharacterBytes(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const size_t bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(bytes, text.size() - at);
}

// Columns a character takes: two for the wide ones of East Asian scripts and full-width forms.
size_t CharacterColumns(const std::string& text, size_t at, size_t bytes) {
  if (bytes < 3) return 1;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(text.data() + at);
  const unsigned code = bytes == 3 ? ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu) : 0x20000u;
  const bool halfWidthForm = code >= 0xFF61 && code <= 0xFFDC;
  return code >= 0x1100 && !halfWidthForm ? 2 : 1;
}

// The text is UTF-8 here, so the marks are too (plain literals are Shift-JIS in this build).
bool IsBreakAfter(const std::string& character) {
  for (const char8_t* mark : {u8" ", u8"、", u8"。"})
    if (character == reinterpret_cast<const char*>(mark)) return true;
  return false;
}

std::string WrapLine(const std::string& line, size_t columns) {
  std::string wrapped;
  size_t start = 0;  // of the part not yet put out
  while (start < line.size()) {
    size_t at = start, used = 0, breakAt = std::string::npos;
    while (at < line.size()) {
      const size_t bytes = CharacterBytes(line, at), width = CharacterColumns(line, at, bytes);
      if (used + width > columns && at > start) break;
      used += width;
      at += bytes;
      if (IsBreakAfter(line.substr(at - bytes, bytes)) && used * 2 >= columns) breakAt = at;
    }
    const size_t end = at < line.size() && breakAt != std::string::npos ? breakAt : at;
    wrapped += line.substr(start, end - start);
    if (end < line.size()) wrapped += '\n';
    start = end;
  }
  return wrapped;
}

}  // namespace

std::string WrapLines(const std::string& utf8, size_t columns) {
  std::string wrapped;
  for (size_t start = 0; start <= utf8.size();) {
    const size_t end = std::min(utf8.find('\n', start), utf8.size());
    wrapped += WrapLine(utf8.substr(start, end - start), columns);
    if (end < utf8.size()) wrapped += '\n';
    start = end + 1;
  }
  return wrapped;
}

std::string Cp932ToUtf8(const std::string& text) { return Convert("UTF-8", "CP932", text); }
std::string Utf8ToCp932(const std::string& text) { return Convert("CP932", "UTF-8", text); }

}  // namespace vost::user
