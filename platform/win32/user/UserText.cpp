#include "platform/win32/user/UserText.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace vost::user {
namespace {

// Converts with iconv; a byte sequence the source code page does not know becomes '?'.
std::string Convert(const char* to, const char* from, const std::string& text) {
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
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(const std::string& text) { return Convert("UTF-8", "CP932", text); }
std::string Utf8ToCp932(const std::string& text) { return Convert("CP932", "UTF-8", text); }

}  // namespace vost::user
