// Records to source: whatever the assembler would not give by itself is written out, so that
// the source assembles to the same records.
#include <unordered_map>
#include <unordered_set>

#include "platform/win32/kernel/ShiftJis.h"
#include "platform/win32/kernel/Text.h"
#include "sdk/gamelibrary/talk/TalkCommandCode.h"
#include "tools/talkscript/TalkScriptText.h"

namespace VostGameSDK4th::Tools {
namespace {

using GameLibrary::FindTalkCommandCode;
using GameLibrary::GetTalkCommandName;
using GameLibrary::kScriptBranchCount;
using GameLibrary::kScriptIntArgCount;
using GameLibrary::kScriptStrArgCount;


void AppendHexEscape(std::string& out, unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

// One Shift-JIS character as UTF-8, when it comes back as the same bytes in any string, a file's
// name too: not one of the codes that carry a byte of a name on disk, which a file name refuses.
bool RoundTrips(std::string_view shiftJis, std::string& utf8) {
  std::string back;
  return vost::kernel::Cp932ToUtf8(shiftJis, utf8) && vost::kernel::SpellsExactly(utf8, back) && back == shiftJis;
}

// A string literal of Shift-JIS bytes: readable characters as UTF-8, the rest escaped.
std::string Quote(const std::string& shiftJis) {
  std::string out = "\"";
  for (const vost::kernel::ShiftJisCharacter character : vost::kernel::ShiftJisCharacters(shiftJis)) {
    const unsigned char c = static_cast<unsigned char>(character.bytes[0]);
    std::string utf8;
    if (character.Is('\\') || character.Is('"')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (character.Is('\n') || character.Is('\r') || character.Is('\t')) {
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0x80 && RoundTrips(character.bytes, utf8)) {
      out += utf8;
    } else {
      for (const char byte : character.bytes) AppendHexEscape(out, static_cast<unsigned char>(byte));
    }
  }
  return out + "\"";
}

// The start record the assembler adds by itself.
bool IsImplicitStart(const std::vector<ScriptCommand>& records) {
  if (records.empty()) return false;
  ScriptCommand expected;
  expected.id = 1;
  expected.nextId = records.size() > 1 ? records[1].id : 0;
  return records[0] == expected;
}

class Writer {
 public:
  Writer(const std::vector<ScriptCommand>& records, size_t first) : m_Records(records), m_First(first) {
    // The implicit start record counts: a line sharing its id 1 is not the one links find.
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].id != 0 && !m_FirstWithId.emplace(records[i].id, i).second) m_SharesIds = true;
    // Only links written out need a label.
    for (size_t i = first; i < records.size(); ++i) {
      const ScriptCommand& record = records[i];
      if (record.nextId != DefaultNext(i)) m_Referenced.insert(record.nextId);
      for (uint32_t branch : record.branchIds) m_Referenced.insert(branch);
    }
  }

  // Whether two records carry one id (not 0), which the source must allow.
  bool SharesIds() const { return m_SharesIds; }

  std::string Line(size_t index) {
    const ScriptCommand& record = m_Records[index];
    const size_t k = index - m_First;
    std::string line;
    if (IsFirstWithId(index) && m_Referenced.count(record.id)) line += Label(record.id) + ": ";
    line += CommandName(record.code);
    if (record.id != kFirstLineId + k) line += " id=" + std::to_string(record.id);
    for (int i = 0; i < kScriptStrArgCount; ++i)
      if (!record.strArgs[i].empty()) line += " s" + std::to_string(i) + "=" + Quote(record.strArgs[i]);
    for (int i = 0; i < kScriptIntArgCount; ++i)
      if (record.intArgs[i] != 0) line += " i" + std::to_string(i) + "=" + std::to_string(record.intArgs[i]);
    for (int i = 0; i < kScriptBranchCount; ++i)
      if (record.branchIds[i] != 0) line += " b" + std::to_string(i) + "=" + Reference(record.branchIds[i]);
    if (record.nextId != DefaultNext(index)) line += " next=" + Reference(record.nextId);
    for (int i = 0; i < 2; ++i)
      if (record.spare[i] != 0) line += " spare" + std::to_string(i + 1) + "=" + std::to_string(record.spare[i]);
    // The assembler stores a line without a text as its own text.
    std::string source;
    if (!vost::kernel::Utf8ToCp932(line, source) || source != record.text) line += " text=" + Quote(record.text);
    return line;
  }

 private:
  // The following line's record, or the end.
  uint32_t DefaultNext(size_t index) const { return index + 1 < m_Records.size() ? m_Records[index + 1].id : 0; }

  static std::string Label(uint32_t id) { return std::string("r").append(std::to_string(id)); }

  static std::string CommandName(int code) {
    const char* name = GetTalkCommandName(code);
    int named = 0;
    return name && FindTalkCommandCode(name, named) && named == code ? name : std::to_string(code);
  }

  bool IsFirstWithId(size_t index) const {
    const auto found = m_FirstWithId.find(m_Records[index].id);
    return found != m_FirstWithId.end() && found->second == index;
  }

  // A label where a written line is the first to carry the id, else the number ("end" for 0).
  std::string Reference(uint32_t id) const {
    if (id == 0) return "end";
    const auto found = m_FirstWithId.find(id);
    return found != m_FirstWithId.end() && found->second >= m_First ? Label(id) : std::to_string(id);
  }

  const std::vector<ScriptCommand>& m_Records;
  const size_t m_First;
  std::unordered_map<uint32_t, size_t> m_FirstWithId;
  std::unordered_set<uint32_t> m_Referenced;
  bool m_SharesIds = false;
};

}  // namespace

std::string DisassembleTalkScript(const std::vector<ScriptCommand>& records) {
  const size_t first = IsImplicitStart(records) ? 1 : 0;
  Writer writer(records, first);
  std::string text = first ? "" : ".nostart\n";
  if (writer.SharesIds()) text += ".sharedids\n";
  for (size_t i = first; i < records.size(); ++i) text += writer.Line(i) + "\n";
  return text;
}

}  // namespace VostGameSDK4th::Tools
