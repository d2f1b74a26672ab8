// Source to records: every line is parsed on its own, then labels, ids and links are resolved
// over the whole file.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "platform/win32/kernel/Text.h"
#include "sdk/gamelibrary/talk/TalkCommandCode.h"
#include "tools/common/ShiftJisSpelling.h"
#include "tools/talkscript/TalkScriptText.h"

namespace VostGameSDK4th::Tools {
namespace {

using GameLibrary::FindTalkCommandCode;
using GameLibrary::kScriptBranchCount;
using GameLibrary::kScriptIntArgCount;
using GameLibrary::kScriptStrArgCount;

constexpr uint32_t kStartId = 1;

// A link as written: a label, or a number (0 for "end").
struct Reference {
  std::string label;
  uint32_t id = 0;
  int column = 0;
};

struct RecordLine {
  int lineNumber = 0;
  std::string label;
  ScriptCommand record;
  bool hasId = false;
  int idColumn = 0;
  std::optional<Reference> next;
  std::optional<Reference> branches[kScriptBranchCount];
  // The argument slots the line writes, one bit a slot.
  uint32_t givenInts = 0;
  uint32_t givenStrings = 0;
  uint32_t givenBranches = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
bool IsLabelStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Characters (not bytes) before `offset`, plus one.
int ColumnOf(const std::string& line, size_t offset) {
  int column = 1;
  for (size_t i = 0; i < offset && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// What a string is to the game: a file's name, which it looks up by its bytes, or text it shows.
enum class StringUse { kFileName, kShown };

// Whether the string argument `slot` of the command `code` names a file.
bool NamesFile(int code, int slot) {
  return std::ranges::any_of(GameLibrary::kTalkCommandFiles,
                             [&](const auto& file) { return file.code == code && file.slot == slot; });
}

// Why one UTF-8 character cannot stand in a string of that use, as the error says it; "" when its
// Shift-JIS code can. A file name takes only a character that spells exactly. Shown text takes the
// code page's reading too: a character whose two-byte code reads back as its full-width form (〜
// as ～, − as －, ‖ as ∥), which the game shows in its place; not one stored as another plain
// character (¥ as \, ‾ as ~).
std::string Refusal(std::string_view character, StringUse use) {
  const ToolApp::ShiftJisSpelling spelling = ToolApp::SpellingOf(character);
  if (spelling.exact) return "";
  if (use == StringUse::kFileName) return ToolApp::WhyNotSpelled(character);
  if (spelling.stored.empty()) return "a character that Shift-JIS lacks";
  if (spelling.stored.size() == 2) return "";
  return "a character that Shift-JIS stores as another (" + std::string(character) + " reads back as " + spelling.readBack +
         ")";
}

// Shift-JIS of a run of UTF-8 for a string of that use, appended to `out`; on failure, the
// offset inside the run of the first character refused, and why.
bool ToShiftJis(std::string_view utf8, StringUse use, std::string& out, size_t& badOffset, std::string& why) {
  std::string converted, back;
  const bool whole = use == StringUse::kFileName
                         ? vost::kernel::SpellsExactly(utf8, converted)
                         : vost::kernel::Utf8ToCp932(utf8, converted) && vost::kernel::Cp932ToUtf8(converted, back) && back == utf8;
  if (whole) {  // most runs: one conversion
    out += converted;
    return true;
  }
  for (size_t at = 0; at < utf8.size();) {
    const std::string_view character = utf8.substr(at, vost::kernel::Utf8CharacterLength(utf8.substr(at)));
    why = Refusal(character, use);
    if (!why.empty()) {
      badOffset = at;
      return false;
    }
    out += ToolApp::SpellingOf(character).stored;
    at += character.size();
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one line; every failure fills the error and returns false.
class LineParser {
 public:
  LineParser(const std::string& line, int lineNumber, TalkScriptError& error)
      : m_Line(line), m_LineNumber(lineNumber), m_Error(error) {}

  enum class Kind { Empty, NoStart, SharedIds, Record };

  bool Parse(Kind& kind, RecordLine& out) {
    out.lineNumber = m_LineNumber;
    SkipBlanks();
    kind = Kind::Empty;
    if (AtLineEnd()) return true;
    if (m_Line[m_Pos] == '.') return ParseDirective(kind);
    kind = Kind::Record;
    const size_t wordStart = m_Pos;
    std::string word = ReadWord();
    if (m_Pos < m_Line.size() && m_Line[m_Pos] == ':') {
      if (word.empty() || !IsLabelStart(word[0]) || word.find('-') != std::string::npos)
        return Fail(wordStart, "bad label '" + word + "'");
      if (word == "end") return Fail(wordStart, "'end' is not a label: it names the end of the script");
      out.label = word;
      ++m_Pos;
      SkipBlanks();
      if (AtLineEnd()) return Fail(m_Pos, "a command must follow the label");
    } else {
      m_Pos = wordStart;
    }
    return ParseCommand(out.record) && ParseFields(out);
  }

 private:
  bool Fail(size_t offset, const std::string& message) {
    m_Error = {m_LineNumber, ColumnOf(m_Line, offset), message};
    return false;
  }

  void SkipBlanks() {
    while (m_Pos < m_Line.size() && IsBlank(m_Line[m_Pos])) ++m_Pos;
  }
  bool AtLineEnd() const { return m_Pos >= m_Line.size() || m_Line.compare(m_Pos, 2, "//") == 0; }

  std::string ReadWord() {
    const size_t start = m_Pos;
    while (m_Pos < m_Line.size() && IsWordChar(m_Line[m_Pos])) ++m_Pos;
    return m_Line.substr(start, m_Pos - start);
  }

  bool ParseDirective(Kind& kind) {
    const size_t start = m_Pos++;
    const std::string word = ReadWord();
    if (word == "nostart") {
      kind = Kind::NoStart;
    } else if (word == "sharedids") {
      kind = Kind::SharedIds;
    } else {
      return Fail(start, "unknown directive '." + word + "'");
    }
    SkipBlanks();
    if (!AtLineEnd()) return Fail(m_Pos, "nothing may follow '." + word + "'");
    return true;
  }

  bool ParseCommand(ScriptCommand& record) {
    const size_t start = m_Pos;
    const std::string word = ReadWord();
    if (word.empty()) return Fail(start, "a command name or code was expected");
    if (!IsLabelStart(word[0])) return ParseSigned(word, start, record.code);
    if (!FindTalkCommandCode(word, record.code)) return Fail(start, "unknown command '" + word + "'");
    return EndOfValue();
  }

  bool EndOfValue() {
    if (m_Pos < m_Line.size() && !IsBlank(m_Line[m_Pos]) && !AtLineEnd())
      return Fail(m_Pos, "a blank must follow each value");
    return true;
  }

  // Decimal (with an optional minus) or 0x hexadecimal, within [low, high].
  bool ParseNumber(const std::string& token, size_t start, int64_t low, int64_t high, int64_t& value) {
    const bool negative = !token.empty() && token[0] == '-';
    const std::string digits = token.substr(negative ? 1 : 0);
    const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    const size_t first = hex ? 2 : 0;
    bool ok = digits.size() > first && digits.size() - first <= (hex ? 8 : 10);
    int64_t magnitude = 0;
    for (size_t i = first; ok && i < digits.size(); ++i) {
      const int digit = HexValue(digits[i]);
      ok = digit >= 0 && digit < (hex ? 16 : 10);
      magnitude = magnitude * (hex ? 16 : 10) + digit;
    }
    value = negative ? -magnitude : magnitude;
    if (!ok || value < low || value > high) return Fail(start, "bad number '" + token + "'");
    return true;
  }

  bool ParseSigned(const std::string& token, size_t start, int32_t& out) {
    int64_t value = 0;
    // Hexadecimal gives the bit pattern, so 0xFFFFFFFF is -1.
    if (!ParseNumber(token, start, INT32_MIN, UINT32_MAX, value)) return false;
    if (value > INT32_MAX && token.find_first_of("xX") == std::string::npos) return Fail(start, "bad number '" + token + "'");
    out = static_cast<int32_t>(static_cast<uint32_t>(value));
    return EndOfValue();
  }

  bool ParseUnsigned(size_t start, uint32_t& out) {
    const std::string token = ReadWord();
    int64_t value = 0;
    if (!ParseNumber(token, start, 0, UINT32_MAX, value)) return false;
    out = static_cast<uint32_t>(value);
    return EndOfValue();
  }

  bool ParseReference(size_t start, std::optional<Reference>& out) {
    const std::string token = ReadWord();
    Reference reference;
    reference.column = ColumnOf(m_Line, start);
    if (token == "end") {
      reference.id = 0;
    } else if (!token.empty() && IsLabelStart(token[0])) {
      if (token.find('-') != std::string::npos) return Fail(start, "bad label '" + token + "'");
      reference.label = token;
    } else {
      int64_t value = 0;
      if (!ParseNumber(token, start, 0, UINT32_MAX, value)) return false;
      reference.id = static_cast<uint32_t>(value);
    }
    out = reference;
    return EndOfValue();
  }

  // "..." with \\ \" \n \r \t \xHH; the UTF-8 between escapes becomes Shift-JIS as `use` takes it.
  bool ParseString(std::string& out, StringUse use) {
    const size_t open = m_Pos;
    if (m_Pos >= m_Line.size() || m_Line[m_Pos] != '"') return Fail(m_Pos, "a string in double quotes was expected");
    ++m_Pos;
    out.clear();
    size_t runStart = m_Pos;
    // A file name is refused whole, named as written, once its end is known.
    std::optional<std::pair<size_t, std::string>> misspelled;
    auto flush = [&](size_t runEnd) {
      size_t bad = 0;
      std::string why;
      if (misspelled || ToShiftJis(std::string_view(m_Line).substr(runStart, runEnd - runStart), use, out, bad, why))
        return true;
      if (use == StringUse::kFileName) return misspelled.emplace(runStart + bad, why), true;
      return Fail(runStart + bad, why);
    };
    while (m_Pos < m_Line.size() && m_Line[m_Pos] != '"') {
      if (m_Line[m_Pos] != '\\') {
        ++m_Pos;
        continue;
      }
      if (!flush(m_Pos)) return false;
      const size_t escape = m_Pos;
      const char kind = m_Pos + 1 < m_Line.size() ? m_Line[m_Pos + 1] : '\0';
      m_Pos += 2;
      switch (kind) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
          const int high = m_Pos < m_Line.size() ? HexValue(m_Line[m_Pos]) : -1;
          const int low = m_Pos + 1 < m_Line.size() ? HexValue(m_Line[m_Pos + 1]) : -1;
          if (high < 0 || low < 0) return Fail(escape, "\\x needs two hexadecimal digits");
          if (high == 0 && low == 0) return Fail(escape, "a string cannot hold a NUL");
          out += static_cast<char>(high * 16 + low);
          m_Pos += 2;
          break;
        }
        default:
          if (escape + 1 >= m_Line.size()) return Fail(open, "unterminated string");
          return Fail(escape, "unknown escape '\\" + std::string(1, kind) + "'");
      }
      runStart = m_Pos;
    }
    if (m_Pos >= m_Line.size()) return Fail(open, "unterminated string");
    if (!flush(m_Pos)) return false;
    if (misspelled)
      return Fail(misspelled->first, "the file name \"" + m_Line.substr(open + 1, m_Pos - open - 1) +
                                         "\" has no exact Shift-JIS spelling (" + misspelled->second + ")");
    ++m_Pos;
    return EndOfValue();
  }

  // "i7" -> 7 when the letter matches and the index is below `count`.
  bool ParseIndex(const std::string& key, size_t start, int count, int& index) {
    const std::string digits = key.substr(1);
    bool numeric = !digits.empty() && digits.size() <= 9;
    for (char c : digits) numeric = numeric && c >= '0' && c <= '9';
    if (!numeric) return Fail(start, "unknown field '" + key + "'");
    index = std::atoi(digits.c_str());
    if (index >= count)
      return Fail(start, "argument index out of range in '" + key + "' (0-" + std::to_string(count - 1) + ")");
    return true;
  }

  bool ParseFields(RecordLine& out) {
    ScriptCommand& record = out.record;
    std::unordered_map<std::string, bool> seen;
    for (;;) {
      SkipBlanks();
      if (AtLineEnd()) break;
      const size_t keyStart = m_Pos;
      std::string key;
      while (m_Pos < m_Line.size() && m_Line[m_Pos] != '=' && !IsBlank(m_Line[m_Pos])) key += m_Line[m_Pos++];
      if (m_Pos >= m_Line.size() || m_Line[m_Pos] != '=') return Fail(keyStart, "a field 'name=value' was expected");
      if (!seen.emplace(key, true).second) return Fail(keyStart, "'" + key + "' is given twice");
      const size_t valueStart = ++m_Pos;
      int index = 0;
      const char letter = key.empty() ? '\0' : key[0];
      bool ok = false;
      if (key == "next") {
        ok = ParseReference(valueStart, out.next);
      } else if (key == "id") {
        ok = ParseUnsigned(valueStart, record.id);
        out.hasId = true;
        out.idColumn = ColumnOf(m_Line, keyStart);
      } else if (key == "spare1" || key == "spare2") {
        ok = ParseUnsigned(valueStart, record.spare[key == "spare2"]);
      } else if (key == "text") {
        ok = ParseString(record.text, StringUse::kShown);
        m_HasText = true;
      } else if (letter == 'i') {
        ok = ParseIndex(key, keyStart, kScriptIntArgCount, index) && ParseSigned(ReadWord(), valueStart, record.intArgs[index]);
        if (ok) out.givenInts |= GameLibrary::Slot(index);
      } else if (letter == 's') {
        ok = ParseIndex(key, keyStart, kScriptStrArgCount, index) &&
             ParseString(record.strArgs[index], NamesFile(record.code, index) ? StringUse::kFileName : StringUse::kShown);
        if (ok) out.givenStrings |= GameLibrary::Slot(index);
      } else if (letter == 'b') {
        ok = ParseIndex(key, keyStart, kScriptBranchCount, index) && ParseReference(valueStart, out.branches[index]);
        if (ok) out.givenBranches |= GameLibrary::Slot(index);
      } else {
        return Fail(keyStart, "unknown field '" + key + "'");
      }
      if (!ok) return false;
    }
    return m_HasText || SourceAsText(record.text);
  }

  // The line itself, without its surrounding blanks.
  bool SourceAsText(std::string& text) {
    size_t first = 0, last = m_Line.size();
    while (first < last && IsBlank(m_Line[first])) ++first;
    while (last > first && IsBlank(m_Line[last - 1])) --last;
    size_t bad = 0;
    std::string why;
    text.clear();
    if (ToShiftJis(std::string_view(m_Line).substr(first, last - first), StringUse::kShown, text, bad, why)) return true;
    return Fail(first + bad, why);
  }

  const std::string& m_Line;
  const int m_LineNumber;
  TalkScriptError& m_Error;
  size_t m_Pos = 0;
  bool m_HasText = false;
};

// Lines without their line ends (LF or CR LF).
std::vector<std::string> SplitLines(const std::string& source) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// What the directives before the first record say.
struct Directives {
  bool withStart = true;   // no ".nostart"
  bool sharedIds = false;  // ".sharedids"
};

class Resolver {
 public:
  Resolver(std::vector<RecordLine>& lines, const Directives& directives, TalkScriptError& error)
      : m_Lines(lines), m_Directives(directives), m_Error(error) {}

  bool Run() {
    for (size_t k = 0; k < m_Lines.size(); ++k) {
      RecordLine& line = m_Lines[k];
      if (!line.hasId) line.record.id = kFirstLineId + static_cast<uint32_t>(k);
      if (!line.label.empty() && !m_Labels.emplace(line.label, k).second) {
        m_Error = {line.lineNumber, 1, "label '" + line.label + "' is defined twice"};
        return false;
      }
      if (!TakeId(k)) return false;
    }
    for (size_t k = 0; k < m_Lines.size(); ++k) {
      RecordLine& line = m_Lines[k];
      line.record.nextId = k + 1 < m_Lines.size() ? m_Lines[k + 1].record.id : 0;
      if (line.next && !Resolve(line, *line.next, line.record.nextId)) return false;
      for (int b = 0; b < kScriptBranchCount; ++b)
        if (line.branches[b] && !Resolve(line, *line.branches[b], line.record.branchIds[b])) return false;
    }
    return true;
  }

 private:
  // A link to an id that two records share finds the first, which may be the linking line
  // itself, and a link to a labelled id 0 would end the script: a shared id is refused unless
  // the source says '.sharedids' (compiled files may share them), and a label never names a line
  // that links do not reach. Id 0 stays allowed without a label, where compiled files keep
  // records that take fresh ids at loading.
  bool TakeId(size_t k) {
    const RecordLine& line = m_Lines[k];
    const uint32_t id = line.record.id;
    if (id == 0) {
      if (line.label.empty()) return true;
      m_Error = {line.lineNumber, line.idColumn, "id 0 names the end of the script: a labelled line cannot take it"};
      return false;
    }
    const bool startsId = m_Directives.withStart && id == kStartId;
    const auto [owner, fresh] = startsId ? std::pair(m_IdOwners.end(), false) : m_IdOwners.emplace(id, k);
    if (fresh || (m_Directives.sharedIds && line.label.empty())) return true;
    m_Error = SharedIdError(line, startsId ? nullptr : &m_Lines[owner->second]);
    return false;
  }

  // A line taking the id of an earlier line, or of the start record (`first` null).
  TalkScriptError SharedIdError(const RecordLine& line, const RecordLine* first) const {
    const std::string id = std::to_string(line.record.id);
    if (m_Directives.sharedIds) {
      const std::string owner = first ? "line " + std::to_string(first->lineNumber) : "the start record";
      return {line.lineNumber, 1,
              "label '" + line.label + "' is on a line sharing id " + id + " with " + owner + ", which links find first"};
    }
    if (!first) return {line.lineNumber, line.idColumn, "id 1 is the start record's (without '.nostart')"};
    // Reported where the id was written: this line, or the earlier one when this one's is automatic.
    const RecordLine& written = line.hasId ? line : *first;
    const RecordLine& taken = line.hasId ? *first : line;
    return {written.lineNumber, written.idColumn,
            "id " + id + " is also the id of line " + std::to_string(taken.lineNumber)};
  }

  bool Resolve(const RecordLine& line, const Reference& reference, uint32_t& id) {
    if (reference.label.empty()) {
      id = reference.id;
      return true;
    }
    const auto found = m_Labels.find(reference.label);
    if (found == m_Labels.end()) {
      m_Error = {line.lineNumber, reference.column, "undefined label '" + reference.label + "'"};
      return false;
    }
    id = m_Lines[found->second].record.id;
    return true;
  }

  std::vector<RecordLine>& m_Lines;
  const Directives& m_Directives;
  TalkScriptError& m_Error;
  std::unordered_map<std::string, size_t> m_Labels;
  std::unordered_map<uint32_t, size_t> m_IdOwners;
};

// "i0, s0" for the slots of the masks.
std::string SlotNames(uint32_t ints, uint32_t strings, uint32_t branches) {
  std::string names;
  const std::pair<char, uint32_t> kinds[] = {{'i', ints}, {'s', strings}, {'b', branches}};
  for (const auto& [letter, slots] : kinds)
    for (int n = 0; n < 32; ++n)
      if (slots & GameLibrary::Slot(n)) names += (names.empty() ? "" : ", ") + (letter + std::to_string(n));
  return names;
}

// What the player would ignore of the line, or miss in it; a code without a command is not
// looked at (the player logs and skips it).
void CheckArguments(const RecordLine& line, std::vector<TalkScriptWarning>& warnings) {
  const GameLibrary::TalkCommandCode* command = GameLibrary::FindTalkCommand(line.record.code);
  if (!command) return;
  const std::string ignored = SlotNames(line.givenInts & ~command->ints, line.givenStrings & ~command->strings,
                                        line.givenBranches & ~command->branches);
  if (!ignored.empty())
    warnings.push_back({line.lineNumber, std::string(command->name) + " does not take " + ignored + ": ignored"});
  for (int n = 0; n < kScriptStrArgCount; ++n) {
    if (!(command->neededStrings & GameLibrary::Slot(n)) || !line.record.strArgs[n].empty()) continue;
    const bool given = line.givenStrings & GameLibrary::Slot(n);
    warnings.push_back({line.lineNumber, std::string(command->name) + " needs s" + std::to_string(n) + ", which is " +
                                             (given ? "empty" : "not given")});
  }
}

}  // namespace

bool AssembleTalkScript(const std::string& source, std::vector<ScriptCommand>& records, TalkScriptError& error,
                        std::vector<int>* sourceLines, std::vector<TalkScriptWarning>* warnings) {
  records.clear();
  if (warnings) warnings->clear();
  std::vector<RecordLine> lines;
  Directives directives;
  // A byte-order mark, which editors put before UTF-8 text, is no part of the first line.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view text = std::string_view(source).substr(source.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
  const std::vector<std::string> texts = SplitLines(std::string(text));
  for (size_t i = 0; i < texts.size(); ++i) {
    RecordLine line;
    LineParser::Kind kind;
    if (!LineParser(texts[i], static_cast<int>(i + 1), error).Parse(kind, line)) return false;
    if (kind == LineParser::Kind::NoStart || kind == LineParser::Kind::SharedIds) {
      const bool noStart = kind == LineParser::Kind::NoStart;
      if (!lines.empty()) {
        error = {static_cast<int>(i + 1), 1,
                 std::string(noStart ? "'.nostart'" : "'.sharedids'") + " must come before the first record"};
        return false;
      }
      if (noStart)
        directives.withStart = false;
      else
        directives.sharedIds = true;
    }
    if (kind == LineParser::Kind::Record) lines.push_back(std::move(line));
  }
  if (!Resolver(lines, directives, error).Run()) return false;
  if (directives.withStart) {
    ScriptCommand start;
    start.id = kStartId;
    start.nextId = lines.empty() ? 0 : lines.front().record.id;
    records.push_back(start);
    if (sourceLines) sourceLines->assign(1, 0);
  } else if (sourceLines) {
    sourceLines->clear();
  }
  for (RecordLine& line : lines) {
    if (warnings) CheckArguments(line, *warnings);
    records.push_back(std::move(line.record));
    if (sourceLines) sourceLines->push_back(line.lineNumber);
  }
  return true;
}

}  // namespace VostGameSDK4th::Tools
