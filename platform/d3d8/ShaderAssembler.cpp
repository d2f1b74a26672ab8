/*
 * Turns shader assembly text into Direct3D shader tokens in a single pass, line by line. The first
 * line with content must be the version, which decides the registers and operand counts accepted
 * after it. Each later line is split into a mnemonic and comma-separated operands, and appends an
 * instruction token, then its destination, then its sources. Tokens are appended while parsing, so
 * the output is a whole program only when the run succeeds; the first bad line stops it with a
 * message. The D3DX entry point at the end wraps the tokens or the message in a COM buffer.
 */
#include "platform/d3d8/ShaderAssembler.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "platform/win32/com/ComObject.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/ShaderTokens.h"

namespace vost::d3d8 {
namespace {

// The result is a view into the text behind `s` and must not outlive it. The casts matter because
// isspace takes no negative values, which a plain char above 127 may be.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Cuts at whichever comment mark comes first. A mark that is not found gives npos, the largest
// size_t, so min picks the other, and with neither the whole line stays.
std::string_view StripComment(std::string_view line) {
  const size_t semicolon = line.find(';');
  const size_t slashes = line.find("//");
  return line.substr(0, std::min(semicolon, slashes));
}

// Colour and position letters are two spellings of the same four channels, so r and x both give 0.
// Write masks and swizzles share this numbering.
std::optional<int> ComponentIndex(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return std::nullopt;
  }
}

// The state of one assembly. Parsing methods return false through Fail, which leaves the reason in
// m_Message for Run to report.
class Assembler {
 public:
  bool Run(std::string_view text, std::vector<DWORD>* tokens, std::string* error) {
    m_Tokens = tokens;
    m_Tokens->clear();
    int lineNumber = 0;
    bool haveVersion = false;
    while (!text.empty()) {
      const size_t end = text.find('\n');
      // Trimming also takes the carriage return of a CRLF line end.
      std::string_view line = Trim(StripComment(text.substr(0, end)));
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      // Blank and comment lines count as well, so that the number in a message matches the source
      // text.
      ++lineNumber;
      if (line.empty() || line == std::string_view("\0", 1)) continue;
      // The given length may include a terminating NUL; a line ends at the first one, and a line
      // holding nothing else is skipped above.
      if (line.find('\0') != std::string_view::npos) line = Trim(line.substr(0, line.find('\0')));
      if (line.empty()) continue;
      const bool ok = haveVersion ? Instruction(line) : Version(line);
      if (!ok) {
        if (error) *error = "(" + std::to_string(lineNumber).append("): error: ").append(m_Message);
        return false;
      }
      haveVersion = true;
    }
    // Reached with empty text, or with nothing but blank lines and comments.
    if (!haveVersion) {
      if (error) *error = "(1): error: missing version";
      return false;
    }
    // ShaderProgram::Decode reads until this token and takes no length, so the stream must end
    // with it.
    m_Tokens->push_back(kOpEnd);
    return true;
  }

 private:
  // Returns false so that a caller can write `return Fail(...)`.
  bool Fail(std::string message) {
    m_Message = std::move(message);
    return false;
  }

  // Accepts exactly six characters, such as "vs.1.1", in either case. The high half of the token
  // tells the kind and the low half holds major and minor: "ps.1.4" becomes 0xFFFF0104.
  bool Version(std::string_view line) {
    const std::string text = Lower(line);
    if (text.size() != 6 || text[2] != '.' || text[4] != '.' || !std::isdigit(static_cast<unsigned char>(text[3])) ||
        !std::isdigit(static_cast<unsigned char>(text[5])))
      return Fail("bad version '" + std::string(line) + "'");
    const DWORD major = DWORD(text[3] - '0'), minor = DWORD(text[5] - '0');
    if (text.compare(0, 2, "vs") == 0 && major == 1 && minor <= 1) {
      m_Pixel = false;
      m_Version = 0xFFFE0000u | (major << 8) | minor;
    } else if (text.compare(0, 2, "ps") == 0 && major == 1 && minor <= 4) {
      m_Pixel = true;
      m_Version = 0xFFFF0000u | (major << 8) | minor;
    } else {
      return Fail("unsupported version '" + std::string(line) + "'");
    }
    m_Tokens->push_back(m_Version);
    return true;
  }

  bool Instruction(std::string_view line) {
    // A leading '+' marks an instruction issued together with the one before it; it becomes a bit
    // of the instruction token.
    bool coIssue = false;
    if (line.front() == '+') {
      coIssue = true;
      line = Trim(line.substr(1));
    }
    size_t nameEnd = 0;
    while (nameEnd < line.size() && !std::isspace(static_cast<unsigned char>(line[nameEnd]))) ++nameEnd;
    const std::string mnemonic = Lower(line.substr(0, nameEnd));
    // The opcode name ends at the first underscore: "mad_x2_sat" looks up "mad" and hands
    // "_x2_sat" to ResultModifiers.
    const size_t underscore = mnemonic.find('_');
    const std::string name = mnemonic.substr(0, underscore);
    const OpcodeInfo* info = FindOpcode(name.c_str(), name.size());
    if (!info) return Fail("unknown instruction '" + mnemonic + "'");
    DWORD resultModifier = 0;
    if (underscore != std::string::npos && !ResultModifiers(mnemonic.substr(underscore), &resultModifier))
      return Fail("unknown instruction modifier in '" + mnemonic + "'");

    std::vector<std::string_view> operands;
    std::string_view rest = Trim(line.substr(nameEnd));
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      operands.push_back(Trim(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    // The low byte of the version token is the minor version. ps.1.4 has source counts of its own:
    // its texture loads name their coordinates as a source, where earlier versions take them from
    // the destination's number.
    const bool ps14 = m_Pixel && (m_Version & 0xFF) == 4;
    const int sources = ps14 ? info->sourcesPs14 : info->sources;
    const size_t expected = size_t(sources) + (info->hasDestination ? 1 : 0);
    if (operands.size() != expected)
      return Fail("'" + mnemonic + "' takes " + std::to_string(expected) + " operands");
    // The order of the appends is the order the decoder reads: instruction, destination, sources.
    // The result modifier travels in the destination token, not in this one.
    m_Tokens->push_back(DWORD(info->opcode) | (coIssue ? kCoIssueBit : 0));
    size_t index = 0;
    if (info->hasDestination && !Destination(operands[index++], resultModifier)) return false;
    for (; index < operands.size(); ++index)
      if (!Source(operands[index])) return false;
    return true;
  }

  // Takes the suffixes with their leading underscore and gathers their bits: "_x2_sat" sets shift
  // code 1 and the saturate bit. The shift is a signed four-bit power of two, so the divisions d2,
  // d4 and d8 are -1, -2 and -3, stored as 15, 14 and 13.
  static bool ResultModifiers(std::string_view suffixes, DWORD* modifier) {
    while (!suffixes.empty()) {
      suffixes.remove_prefix(1);  // '_'
      const size_t next = suffixes.find('_');
      const std::string_view part = suffixes.substr(0, next);
      suffixes = next == std::string_view::npos ? std::string_view() : suffixes.substr(next);
      static constexpr struct { const char* name; DWORD bits; } kModifiers[] = {
          {"sat", kSaturateBit}, {"x2", 1u << kResultShiftShift}, {"x4", 2u << kResultShiftShift},
          {"x8", 3u << kResultShiftShift}, {"d2", 15u << kResultShiftShift}, {"d4", 14u << kResultShiftShift},
          {"d8", 13u << kResultShiftShift}};
      bool found = false;
      for (const auto& m : kModifiers)
        if (part == m.name) {
          *modifier |= m.bits;
          found = true;
        }
      if (!found) return false;
    }
    return true;
  }

  // Splits a name into letters and trailing digits, so "oT3" is looked up as "ot" with number 3. A
  // row matches only if the shader kind has that register and a number is present exactly when the
  // row wants one: a bare "r" is unknown.
  bool Register(std::string_view text, DWORD* type, DWORD* number) {
    const std::string name = Lower(text);
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    const std::string prefix = name.substr(0, digits);
    const bool hasNumber = digits < name.size();
    *number = hasNumber ? DWORD(std::stoul(name.substr(digits))) : 0;
    struct Kind { const char* prefix; DWORD type; bool pixel, vertex, numbered; DWORD count; };
    // `count` is one past the highest number. The limits for r and c serve both kinds of shader;
    // ShaderProgram::Decode holds pixel shaders to fewer temporaries. Vertex a0 and pixel t
    // registers share one type code, told apart by the shader's kind.
    static constexpr Kind kKinds[] = {
        {"r", kRegTemp, true, true, true, 12},       {"v", kRegInput, true, true, true, 16},
        {"c", kRegConst, true, true, true, 96},      {"t", kRegTexture, true, false, true, 8},
        {"a", kRegTexture, false, true, true, 1},    {"opos", kRegRasterOut, false, true, false, 1},
        {"ofog", kRegRasterOut, false, true, false, 2}, {"opts", kRegRasterOut, false, true, false, 3},
        {"od", kRegAttributeOut, false, true, true, 2}, {"ot", kRegTexCoordOut, false, true, true, 8}};
    for (const Kind& kind : kKinds) {
      if (prefix != kind.prefix || (m_Pixel ? !kind.pixel : !kind.vertex) || hasNumber != kind.numbered) continue;
      if (!kind.numbered) {
        *number = kind.count - 1;  // oPos 0, oFog 1, oPts 2
      } else if (*number >= kind.count) {
        return Fail("register out of range '" + std::string(text) + "'");
      }
      *type = kind.type;
      return true;
    }
    return Fail("unknown register '" + std::string(text) + "'");
  }

  static DWORD RegisterBits(DWORD type, DWORD number) {
    return kParameterBit | (type << kRegisterTypeShift) | (number & kRegisterNumberMask);
  }

  bool Destination(std::string_view text, DWORD resultModifier) {
    const size_t dot = text.find('.');
    DWORD type, number;
    if (!Register(Trim(text.substr(0, dot)), &type, &number)) return false;
    // Without a mask all four channels are written. Otherwise each letter sets its bit, in
    // whatever order: ".xz" gives 1 | 4 = 5.
    DWORD mask = 0xF;
    if (dot != std::string_view::npos) {
      mask = 0;
      for (char c : Trim(text.substr(dot + 1))) {
        const std::optional<int> component = ComponentIndex(c);
        if (!component) return Fail("bad write mask '" + std::string(text) + "'");
        mask |= 1u << *component;
      }
    }
    m_Tokens->push_back(RegisterBits(type, number) | (mask << kWriteMaskShift) | resultModifier);
    return true;
  }

  // Peels the operand from the outside in: a minus sign, then "1-", then the suffix between
  // register name and dot, then the swizzle, as in "-r1_bx2.rgb".
  bool Source(std::string_view text) {
    DWORD modifier = kSrcNone;
    bool negate = false;
    if (!text.empty() && text.front() == '-') {
      negate = true;
      text = Trim(text.substr(1));
    }
    if (text.size() > 2 && text[0] == '1' && text[1] == '-') {
      modifier = kSrcComplement;
      text = Trim(text.substr(2));
    }
    const size_t dot = text.find('.');
    std::string_view registerText = text.substr(0, dot);
    const size_t underscore = registerText.find('_');
    if (underscore != std::string_view::npos) {
      const std::string suffix = Lower(registerText.substr(underscore + 1));
      registerText = registerText.substr(0, underscore);
      // A negated bias, bx2 or x2 has a modifier code of its own, so the minus sign is folded in
      // here and cleared below.
      if (suffix == "bias") modifier = negate ? kSrcBiasNegate : kSrcBias;
      else if (suffix == "bx2") modifier = negate ? kSrcSignNegate : kSrcSign;
      else if (suffix == "x2") modifier = negate ? kSrcTimes2Negate : kSrcTimes2;
      else if (suffix == "dz" || suffix == "db") modifier = kSrcDivideZ;
      else if (suffix == "dw" || suffix == "da") modifier = kSrcDivideW;
      else return Fail("unknown source modifier '" + std::string(text) + "'");
      negate = false;
    }
    if (negate) {
      // A token holds a single modifier code, so "-1-r0" cannot be expressed.
      if (modifier != kSrcNone) return Fail("unsupported source modifiers '" + std::string(text) + "'");
      modifier = kSrcNegate;
    }
    DWORD type, number;
    if (!Register(Trim(registerText), &type, &number)) return false;
    DWORD swizzle = kIdentitySwizzle;
    if (dot != std::string_view::npos) {
      const std::string_view letters = Trim(text.substr(dot + 1));
      if (letters.empty() || letters.size() > 4) return Fail("bad swizzle '" + std::string(text) + "'");
      swizzle = 0;
      // The last letter given fills the remaining channels: ".w" reads w four times, and ".xy"
      // reads x, y, y, y, which packs to 0x54 at two bits a channel, x lowest.
      int last = 0;
      for (size_t i = 0; i < 4; ++i) {
        if (i < letters.size()) {
          const std::optional<int> component = ComponentIndex(letters[i]);
          if (!component) return Fail("bad swizzle '" + std::string(text) + "'");
          last = *component;
        }
        swizzle |= DWORD(last) << (2 * i);
      }
    }
    m_Tokens->push_back(RegisterBits(type, number) | (swizzle << kSwizzleShift) | (modifier << kSourceModifierShift));
    return true;
  }

  // The caller's vector, set by Run and not owned.
  std::vector<DWORD>* m_Tokens = nullptr;
  bool m_Pixel = false;
  DWORD m_Version = 0;
  std::string m_Message;
};

// Keeps its own copy of the bytes, so the pointer it hands out stays good after the assembler's
// locals are gone, for as long as the buffer object lives.
class Buffer final : public com::ComObject<com::Implements<ID3DXBuffer>> {
 public:
  Buffer(const void* data, size_t size)
      : m_Bytes(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size) {}
  void* STDMETHODCALLTYPE GetBufferPointer() override { return m_Bytes.data(); }
  DWORD STDMETHODCALLTYPE GetBufferSize() override { return DWORD(m_Bytes.size()); }

 private:
  std::vector<BYTE> m_Bytes;
};

}  // namespace

// A fresh Assembler for each call, so no state carries over. ShaderProgram.cpp also assembles a
// known shader through this and compares tokens, which makes differences in spacing, case or
// comments irrelevant there.
bool AssembleShader(std::string_view text, std::vector<DWORD>* tokens, std::string* error) {
  return Assembler().Run(text, tokens, error);
}

}  // namespace vost::d3d8

HRESULT WINAPI D3DXAssembleShader(LPCVOID source, UINT length, DWORD, LPD3DXBUFFER* constants,
                                  LPD3DXBUFFER* shader, LPD3DXBUFFER* errors) {
  // The outputs are cleared before any check, so a failed call leaves no stale pointers.
  // `constants` stays null even on success.
  if (constants) *constants = nullptr;
  if (shader) *shader = nullptr;
  if (errors) *errors = nullptr;
  if (!source || !shader) return D3DERR_INVALIDCALL;
  std::vector<DWORD> tokens;
  std::string error;
  if (!vost::d3d8::AssembleShader(std::string_view(static_cast<const char*>(source), length), &tokens, &error)) {
    // The extra byte is the string's terminating NUL, so the buffer can be read as a C string. The
    // caller releases it.
    if (errors) *errors = new vost::d3d8::Buffer(error.c_str(), error.size() + 1);
    return D3DXERR_INVALIDDATA;
  }
  *shader = new vost::d3d8::Buffer(tokens.data(), tokens.size() * sizeof(DWORD));
  return S_OK;
}
