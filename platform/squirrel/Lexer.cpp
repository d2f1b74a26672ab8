/*
 * Splits script text into tokens, one for each call of Next. Next skips blanks and comments, then
 * picks a reader by the first character; the reader sets token and, for names, strings and
 * numbers, the matching value member. The readers consume text through two stepping methods, which
 * keep line and column in step with the position. Malformed input stores a message and returns
 * false up through Next.
 */
#include "platform/squirrel/Lexer.h"
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/win32/kernel/ShiftJis.h"

namespace vost::squirrel {

namespace {
struct Keyword {
  const char* text;
  int tok;
};
// Searched both ways: ReadIdentifier goes from text to token, TokenText from token to text.
constexpr Keyword kKeywords[] = {
    {"while", kTkWhile}, {"do", kTkDo}, {"if", kTkIf}, {"else", kTkElse}, {"break", kTkBreak},
    {"continue", kTkContinue}, {"return", kTkReturn}, {"null", kTkNull}, {"function", kTkFunction},
    {"local", kTkLocal}, {"for", kTkFor}, {"foreach", kTkForeach}, {"in", kTkIn}, {"typeof", kTkTypeof},
    {"delete", kTkDelete}, {"try", kTkTry}, {"catch", kTkCatch}, {"throw", kTkThrow},
    {"clone", kTkClone}, {"yield", kTkYield}, {"resume", kTkResume}, {"switch", kTkSwitch},
    {"case", kTkCase}, {"default", kTkDefault}, {"this", kTkThis}, {"parent", kTkParent},
    {"class", kTkClass}, {"extends", kTkExtends}, {"constructor", kTkConstructor},
    {"instanceof", kTkInstanceof}, {"vargc", kTkVargc}, {"vargv", kTkVargv}, {"true", kTkTrue},
    {"false", kTkFalse}, {"static", kTkStatic}, {"enum", kTkEnum}, {"const", kTkConst},
    {"delegate", kTkDelegate},
};
struct Operator {
  const char* text;
  int tok;
};
// Longest first so that prefixes lose.
constexpr Operator kOperators[] = {
    {">>>", kTkUshiftr}, {"...", kTkVarparams}, {"==", kTkEq}, {"!=", kTkNe}, {"<=", kTkLe},
    {">=", kTkGe}, {"&&", kTkAnd}, {"||", kTkOr}, {"++", kTkPlusplus}, {"--", kTkMinusminus},
    {"+=", kTkPluseq}, {"-=", kTkMinuseq}, {"*=", kTkMuleq}, {"/=", kTkDiveq}, {"%=", kTkModeq},
    {"<-", kTkNewslot}, {"::", kTkDoubleColon}, {"<<", kTkShiftl}, {">>", kTkShiftr},
    {"</", kTkAttrOpen}, {"/>", kTkAttrClose},
};
}  // namespace

// Only the pointer is kept, so the text must outlive the lexer.
SQLexer::SQLexer(const SQChar* text, SQInteger size) : m_Text(text), m_Size(size) {}

// Gives null for a token that is in neither table nor the switch, such as a single-character one,
// so callers must be ready for it.
const char* SQLexer::TokenText(int tok) {
  for (const Keyword& k : kKeywords)
    if (k.tok == tok) return k.text;
  for (const Operator& o : kOperators)
    if (o.tok == tok) return o.text;
  switch (tok) {
    case kTkEof: return "end of file";
    case kTkIdentifier: return "IDENTIFIER";
    case kTkStringLiteral: return "string";
    case kTkInteger: return "integer";
    case kTkFloat: return "float";
    default: return nullptr;
  }
}

// At the end of the text nothing moves and the negative value is returned again, so repeated calls
// there are harmless.
int SQLexer::Advance() {
  int c = Peek();
  if (c < 0) return c;
  ++m_Pos;
  if (c == '\n') {
    ++line;
    column = 1;
    // Stays set from the first line end on; Next then reports columns one higher.
    m_ColumnRestarted = true;
  } else {
    ++column;
  }
  return c;
}

// Inside a block comment or a verbatim string a line end counts a line but, as 2.2 counts, no
// new column.
int SQLexer::AdvanceInText() {
  if (Peek() != '\n') return Advance();
  ++m_Pos;
  ++line;
  ++column;
  return '\n';
}

bool SQLexer::Fail(const std::string& msg) {
  m_Error = msg;
  return false;
}

bool SQLexer::SkipBlank() {
  for (;;) {
    int c = Peek();
    if (c == '\n') {
      // Only a line end outside block comments gets here. A // comment stops before its line end,
      // so that one counts too.
      prevWasNewline = true;
      Advance();
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      Advance();
    } else if (c == '/' && Peek(1) == '/') {
      while (Peek() >= 0 && Peek() != '\n') Advance();
    } else if (c == '/' && Peek(1) == '*') {
      Advance();
      Advance();
      while (!(Peek() == '*' && Peek(1) == '/')) {
        if (Peek() < 0) return Fail("missing \"*/\" in comment");
        AdvanceInText();
      }
      Advance();
      Advance();
    } else {
      return true;
    }
  }
}

// The column is worked out after the token is read. Five letters starting at column 1 leave column
// at 6: the token is reported at 5 on the first line, and at 6 once a line end has been passed.
bool SQLexer::Next() {
  prevToken = token;
  // Cleared before the blanks are skipped, so it tells whether a line ended between the previous
  // token and this one.
  prevWasNewline = false;
  bool read = SkipBlank();
  // Taken before the token is read, so a verbatim string over several lines is reported at the
  // line it starts on.
  tokenLine = line;
  tokenColumn = column;
  read = read && ReadToken();
  if (!read) tokenLine = line;  // a malformed token is reported at the last character read
  // Positions name the token's last character (the end of file: the column after the text), as
  // 2.2 counts them (one further once a line has ended outside a comment or verbatim string).
  if (column > 1) tokenColumn = m_ColumnRestarted ? column : column - 1;
  return read;
}

bool SQLexer::ReadToken() {
  int c = Peek();
  // The position does not move, so every later call gives the end of file again.
  if (c <= 0) {  // a NUL ends the script
    token = kTkEof;
    return true;
  }
  if (c == '"' || c == '\'') {
    Advance();
    return ReadString(c, false);
  }
  // Has to come before ReadOperator, which refuses a lone @.
  if (c == '@' && Peek(1) == '"') {
    Advance();
    Advance();
    return ReadString('"', true);
  }
  // A number must start with a digit: ".5" becomes a '.' token followed by the integer 5.
  if (std::isdigit(c)) return ReadNumber();
  if (std::isalpha(c) || c == '_') {
    ReadIdentifier();
    return true;
  }
  return ReadOperator(c);
}

// Keywords match by exact case and as whole words. svalue holds the text even when the token turns
// out to be a keyword.
void SQLexer::ReadIdentifier() {
  svalue.clear();
  while (Peek() >= 0 && (std::isalnum(Peek()) || Peek() == '_')) svalue.push_back(static_cast<char>(Advance()));
  token = kTkIdentifier;
  for (const Keyword& k : kKeywords)
    if (svalue == k.text) token = k.tok;
}

// The first entry that fits wins, whatever the spacing suggests: "a<-1" reads as a, the new-slot
// operator and 1, not as a comparison with -1.
bool SQLexer::ReadOperator(int c) {
  for (const Operator& o : kOperators) {
    SQInteger n = static_cast<SQInteger>(std::strlen(o.text));
    // The length test comes first so that the comparison does not read past the end of the text.
    if (m_Pos + n > m_Size || std::memcmp(m_Text + m_Pos, o.text, n) != 0) continue;
    for (SQInteger i = 0; i < n; ++i) Advance();
    token = o.tok;
    return true;
  }
  if (c < 0x20 || c == 0x7f) return Fail("unexpected character(control)");
  Advance();
  if (c == '@') return Fail("string expected");  // not the start of a verbatim string
  // Any other character is a token of its own, which the parser refuses where it does not fit.
  token = c;
  return true;
}

// The caller has already consumed the opening quote. Bytes are gathered in svalue until the
// closing quote; a NUL among them is ordinary text here, unlike between tokens.
bool SQLexer::ReadString(int delim, bool verbatim) {
  svalue.clear();
  for (;;) {
    int c = Peek();
    if (c < 0) return Fail("unfinished string");
    if (c == '\n' && !verbatim) return Fail("newline in a constant");
    AdvanceInText();
    if (vost::kernel::IsShiftJisLiteralPair(static_cast<unsigned char>(c), Peek())) {
      // Shift-JIS: the second byte of a double-byte character may be a backslash; it is text.
      svalue.push_back(static_cast<char>(c));
      svalue.push_back(static_cast<char>(Advance()));
      continue;
    }
    if (c == delim) {
      // A doubled quote stands for one quote in a verbatim string: @"a""b" gives a"b.
      if (verbatim && Peek() == delim) {
        Advance();
        svalue.push_back(static_cast<char>(delim));
        continue;
      }
      break;
    }
    if (c == '\\' && !verbatim) {
      int e = Peek();
      // The list has to agree with the switch below.
      if (!std::strchr("tabnrvf0\\\"'x", e) || e < 0) return Fail("unrecognised escaper char");
      Advance();
      switch (e) {
        case 't': c = '\t'; break;
        case 'a': c = '\a'; break;
        case 'b': c = '\b'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 'v': c = '\v'; break;
        case 'f': c = '\f'; break;
        case '0': c = 0; break;
        case '\\': case '"': case '\'': c = e; break;
        case 'x': {
          if (!std::isxdigit(Peek())) return Fail("hexadecimal number expected");
          int v = 0;  // up to four digits; the character stored keeps the low byte
          // "\x41" gives 4 * 16 + 1 = 65. "\x1234" keeps only 0x34, and a fifth digit would be
          // ordinary text.
          for (int i = 0; i < 4 && std::isxdigit(Peek()); ++i) {
            int d = Advance();
            v = v * 16 + (std::isdigit(d) ? d - '0' : std::tolower(d) - 'a' + 10);
          }
          c = v;
          break;
        }
        // Reached by a NUL after the backslash: strchr finds it as the list's terminator, so the
        // test above lets it through.
        default: return Fail("unrecognised escaper char");
      }
    }
    svalue.push_back(static_cast<char>(c));
  }
  if (delim == '\'') {
    // The size is in bytes, so a double-byte character in single quotes is too long.
    if (svalue.size() != 1) return Fail(svalue.empty() ? "empty constant" : "constant too long");
    ivalue = static_cast<signed char>(svalue[0]);  // as a string's character reads: '\xff' is -1
    token = kTkInteger;
  } else {
    token = kTkStringLiteral;
  }
  return true;
}

bool SQLexer::ReadNumber() {
  std::string text;
  if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
    Advance();
    Advance();
    while (std::isxdigit(Peek())) text.push_back(static_cast<char>(Advance()));
    // Eight digits fill 32 bits, so the sign bit can be set: 0xFFFFFFFF becomes -1.
    if (text.size() > 8) return Fail("too many digits for an Hex number");
    ivalue = static_cast<SQInteger>(std::strtoul(text.c_str(), nullptr, 16));
    token = kTkInteger;
    return true;
  }
  // A 0 followed by an octal digit starts an octal number; "08" is decimal.
  if (Peek() == '0' && Peek(1) >= '0' && Peek(1) <= '7') {
    // The leading 0 is dropped: "017" is read as 17 in base 8, which is 15. "018" stops at the 8
    // and fails.
    Advance();
    while (Peek() >= '0' && Peek() <= '7') text.push_back(static_cast<char>(Advance()));
    if (std::isdigit(Peek())) return Fail("invalid octal number");
    ivalue = static_cast<SQInteger>(std::strtoul(text.c_str(), nullptr, 8));
    token = kTkInteger;
    return true;
  }
  // A '.' makes the number a float ("1." and "1.e2" included); an exponent only follows one.
  bool isFloat = false;
  while (std::isdigit(Peek()) || Peek() == '.' || Peek() == 'e' || Peek() == 'E') {
    if (Peek() == '.') isFloat = true;
    if (Peek() == 'e' || Peek() == 'E') {
      // "1e5" is refused, while "1.0e5" is a float.
      if (!isFloat) return Fail("invalid numeric format");
      text.push_back(static_cast<char>(Advance()));
      if (Peek() == '+' || Peek() == '-') text.push_back(static_cast<char>(Advance()));
      // The first exponent digit is only checked here; the push below takes it.
      if (!std::isdigit(Peek())) return Fail("exponent expected");
    }
    text.push_back(static_cast<char>(Advance()));
  }
  if (isFloat) {
    fvalue = std::strtof(text.c_str(), nullptr);
    token = kTkFloat;
  } else {
    // Values beyond the signed range wrap: 3000000000 becomes -1294967296.
    ivalue = static_cast<SQInteger>(std::strtoul(text.c_str(), nullptr, 10));
    token = kTkInteger;
  }
  return true;
}

}  // namespace vost::squirrel
