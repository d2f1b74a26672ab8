#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/ShiftJis.h"
#include "platform/win32/kernel/Text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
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

constexpr const char* kNames[kDirections][2] = {
    {"UTF-8", "CP932"}, {"CP932", "UTF-8"}, {"WCHAR_T", "CP932"}, {"CP932", "WCHAR_T"}, {"WCHAR_T", "UTF-8"}, {"UTF-8", "WCHAR_T"},
};

// Whether this thread's converters have been destroyed. At exit they go before the static
// objects, whose destructors still convert paths (the log writing its last line): from then on a
// call opens a converter of its own. Trivially destructible, so it can still be read then.
thread_local bool t_convertersGone = false;
struct ThreadConverters {
  std::unique_ptr<Converter> byDirection[kDirections];
  ~ThreadConverters() { t_convertersGone = true; }
};
thread_local ThreadConverters t_converters;

bool Convert(Direction direction, const void* input, size_t bytes, std::vector<char>& out) {
  const char* text = static_cast<const char*>(input);
  if (t_convertersGone) return Converter(kNames[direction][0], kNames[direction][1]).Convert(text, bytes, out);
  auto& converter = t_converters.byDirection[direction];
  if (!converter) converter = std::make_unique<Converter>(kNames[direction][0], kNames[direction][1]);
  return converter->Convert(text, bytes, out);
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

// Bytes of a name on disk that Shift-JIS cannot spell travel as characters of its user-defined
// area, which no name of the game's own holds: byte 0x80 + k is lead 0xF0 + k / 64, trail
// 0x80 + k % 64. A backslash, which a Linux name may hold but which would separate a Windows
// path, is the next one (k = 128).
constexpr unsigned char kEscapeFirstLead = 0xF0, kEscapeFirstTrail = 0x80;
constexpr unsigned kEscapesPerLead = 64, kBackslashEscape = 128;

unsigned EscapeIndex(unsigned char lead, unsigned char trail) {
  return (lead - kEscapeFirstLead) * kEscapesPerLead + (trail - kEscapeFirstTrail);
}

bool IsEscape(unsigned char lead, unsigned char trail) {
  return lead >= kEscapeFirstLead && trail >= kEscapeFirstTrail && trail < kEscapeFirstTrail + kEscapesPerLead &&
         EscapeIndex(lead, trail) <= kBackslashEscape;
}

void AppendEscaped(std::string_view bytes, std::string& out) {
  for (unsigned char byte : bytes) {
    const unsigned k = byte == '\\' ? kBackslashEscape : byte - 0x80u;
    out += static_cast<char>(kEscapeFirstLead + k / kEscapesPerLead);
    out += static_cast<char>(kEscapeFirstTrail + k % kEscapesPerLead);
  }
}

unsigned char EscapedByte(unsigned char lead, unsigned char trail) {
  const unsigned k = EscapeIndex(lead, trail);
  return k == kBackslashEscape ? '\\' : static_cast<unsigned char>(0x80u + k);
}

// Calls `visit(index, byte)` for each escape in Shift-JIS `text`, in order, with the byte it
// carries, while `visit` returns true; false when it stopped the walk.
template <class Visit>
bool ForEachEscape(std::string_view text, Visit visit) {
  for (const ShiftJisCharacter character : ShiftJisCharacters(text)) {
    if (character.IsSingle()) continue;
    const unsigned char lead = static_cast<unsigned char>(character.bytes[0]);
    const unsigned char trail = static_cast<unsigned char>(character.bytes[1]);
    if (IsEscape(lead, trail) && !visit(character.at, EscapedByte(lead, trail))) return false;
  }
  return true;
}

// Whether Shift-JIS `text` holds an escape of a byte that `carries` accepts.
template <class Carries>
bool HoldsEscapeOf(std::string_view text, Carries carries) {
  return !ForEachEscape(text, [&](size_t, unsigned char byte) { return !carries(byte); });
}

enum class BackslashIn { kName, kSeparator };
// What a character without an exact Shift-JIS form becomes: escapes, which lead back to it, or
// "?", which no Windows name holds.
enum class Unspellable { kEscaped, kQuestionMark };

// Bytes as Shift-JIS: what Shift-JIS cannot spell exactly becomes what `unspellable` says, and a
// backslash stays a separator or becomes an escape as `backslashes` says.
std::string Cp932OfBytes(std::string_view bytes, BackslashIn backslashes, Unspellable unspellable = Unspellable::kEscaped) {
  const bool plain = IsAscii(bytes) && (backslashes == BackslashIn::kSeparator || bytes.find('\\') == std::string_view::npos);
  if (plain) return std::string(bytes);
  std::string out, spelled;
  // Most names spell exactly as a whole: one conversion each way, where the loop takes two a character.
  if (SpellsExactly(bytes, out)) return out;
  out.clear();
  for (size_t at = 0; at < bytes.size();) {
    const std::string_view character = bytes.substr(at, Utf8CharacterLength(bytes.substr(at)));
    if (character == "\\" && backslashes == BackslashIn::kSeparator) out += character;
    else if (SpellsExactly(character, spelled)) out += spelled;
    else if (character != "\\" && unspellable == Unspellable::kQuestionMark) out += '?';
    else AppendEscaped(character, out);
    at += character.size();
  }
  return out;
}

}  // namespace

size_t Utf8CharacterLength(std::string_view text) {
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  return length;
}

bool EndsWithSingleByte(std::string_view text, char c) {
  return !text.empty() && ShiftJisCharacterAt(text, LastShiftJisCharacter(text)).Is(c);
}

bool SpellsExactly(std::string_view text, std::string& spelled) {
  std::string back;
  if (text.find('\\') != std::string_view::npos) return false;
  if (!Utf8ToCp932(text, spelled) || !Cp932ToUtf8(spelled, back) || back != text) return false;
  return !HoldsEscapeOf(spelled, [](unsigned char) { return true; });
}

std::string Cp932OfDiskName(std::string_view bytes) { return Cp932OfBytes(bytes, BackslashIn::kName); }

std::string Cp932OfFoundName(std::string_view bytes) {
  return Cp932OfBytes(bytes, BackslashIn::kName, Unspellable::kQuestionMark);
}

std::string Cp932OfArgument(std::string_view bytes) {
  return Cp932OfBytes(bytes, !bytes.empty() && bytes[0] == '/' ? BackslashIn::kName : BackslashIn::kSeparator);
}

bool DiskNameOfCp932(std::string_view text, std::string& out) {
  if (IsAscii(text)) return out.assign(text), true;
  std::string bytes, plain;
  size_t plainStart = 0;
  const auto convertPlainUpTo = [&](size_t end) {
    if (!Cp932ToUtf8(text.substr(plainStart, end - plainStart), plain)) return false;
    bytes += plain;
    return true;
  };
  const bool converted = ForEachEscape(text, [&](size_t at, unsigned char byte) {
    if (!convertPlainUpTo(at)) return false;
    bytes += static_cast<char>(byte);
    plainStart = at + 2;
    return true;
  });
  if (!converted || !convertPlainUpTo(text.size())) return false;
  out = std::move(bytes);
  return true;
}

bool HoldsNameBackslash(std::string_view text) {
  return HoldsEscapeOf(text, [](unsigned char byte) { return byte == '\\'; });
}

std::string DiskNameOfCp932OrRaw(std::string_view text) {
  std::string out;
  return DiskNameOfCp932(text, out) ? out : std::string(text);
}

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

std::string PersonFormOfDiskName(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (size_t at = 0; at < bytes.size();) {
    const std::string_view character = bytes.substr(at, Utf8CharacterLength(bytes.substr(at)));
    const unsigned char first = static_cast<unsigned char>(character[0]);
    std::string spelled;
    if (first >= 0x20 && first != 0x7F && SpellsExactly(character, spelled)) {
      shown += spelled;
    } else {
      for (unsigned char c : character) shown += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    }
    at += character.size();
  }
  return shown;
}

}  // namespace vost::kernel

using namespace vost::kernel;

UINT GetACP() { return 932; }

namespace {

bool IsSupportedPage(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == 932 || codePage == CP_UTF8;
}

// Copies `count` units of the converted text into the caller's buffer by the Win32 size rules.
template <class Unit>
int CopyConverted(const std::vector<char>& converted, Unit* destination, int destinationLength) {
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
  return CopyConverted(converted, destination, destinationLength);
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
  if (Convert(direction, source, units * sizeof(WCHAR), converted)) return CopyConverted(converted, destination, destinationLength);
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
  return CopyConverted(all, destination, destinationLength);
}
