/*
 * Loads a whole text file into one buffer and hands it out line by line, either split into tokens
 * or raw. Both ways of reading share one read pointer, so they can be mixed and each goes on where
 * the other stopped. Text is walked by Shift-JIS character, so a second byte is never taken for a
 * separator or line end.
 */
#include "sdk/base/file/ScriptReader.h"

#include <cstddef>
#include <cstdlib>

#include "platform/win32/kernel/ShiftJis.h"
#include "sdk/base/file/File.h"

namespace VostGameSDK4th::Base::File {
namespace {

using vost::kernel::ShiftJisCharacter;
using vost::kernel::ShiftJisCharacterAt;
using vost::kernel::ShiftJisCharacters;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

bool IsSeparator(char c) { return IsBlankOrTab(c) || c == ','; }

// Blank and tab runs shrink to their first character; "//" ends the line.
std::string Normalise(const std::string& line) {
  std::string out;
  bool blank = false;  // the character before was a blank or tab
  for (const ShiftJisCharacter character : ShiftJisCharacters(line)) {
    const bool isBlank = character.IsSingle() && IsBlankOrTab(character.bytes[0]);
    if (character.Is('/') && line.compare(character.End(), 1, "/") == 0) break;
    if (!(isBlank && blank)) out += character.bytes;
    blank = isBlank;
  }
  return out;
}

// Each separator starts a new token, so "a,,b" and "a, b" both give a, an empty token and b. One
// leading blank is skipped, but a leading tab leaves the first token empty. Text past count tokens
// is dropped.
void Split(const std::string& line, std::string* tokens, int count) {
  int t = 0;
  for (const ShiftJisCharacter character : ShiftJisCharacters(line, !line.empty() && line[0] == ' ' ? 1 : 0)) {
    if (t >= count) break;
    if (character.IsSingle() && IsSeparator(character.bytes[0])) ++t;
    else tokens[t] += character.bytes;
  }
}

}  // namespace

CScriptReader::~CScriptReader() { Clear(); }

bool CScriptReader::_SetBuffer(unsigned n) {
  Clear();
  m_pBuffer = static_cast<char*>(std::malloc(size_t(n) + 1));
  if (!m_pBuffer) return false;
  // This extra line end is not counted in m_Size; it closes a last line that has none of its own.
  // Text "a\n" therefore reads as "a" and then one empty raw line.
  m_pBuffer[n] = '\n';
  m_Size = n;
  m_pRead = m_pBuffer;
  return true;
}

bool CScriptReader::IsEnd() const { return !m_pBuffer || _HasPassedEnd(); }

bool CScriptReader::_HasPassedEnd() const { return m_pRead - m_pBuffer > static_cast<std::ptrdiff_t>(m_Size); }

bool CScriptReader::_ReadPhysicalLine(std::string& line) {
  line.clear();
  while (!IsEnd()) {
    // The walk takes in the line end the buffer holds after the text, where the last line ends.
    const ShiftJisCharacter character = ShiftJisCharacterAt({m_pBuffer, m_Size + 1}, size_t(m_pRead - m_pBuffer));
    // A lead byte needs its second byte inside the text.
    if (!character.IsSingle() && character.End() > m_Size) {
      // Moving past the added line end makes IsEnd true, so a cut-off character ends the reading
      // for good.
      m_pRead = m_pBuffer + m_Size + 1;
      return false;
    }
    m_pRead += character.bytes.size();
    const char b = character.bytes[0];
    if (!character.IsSingle()) {
      line += character.bytes;
    } else if (b == '\n') {
      break;
    } else if (b != '\r') {
      line += b;
    }
  }
  return true;
}

bool CScriptReader::ReadLine(std::string* tokens, int count) {
  for (int t = 0; t < count; ++t) tokens[t].clear();
  if (IsEnd()) return false;
  std::string line;
  for (;;) {
    if (!_ReadPhysicalLine(line)) return false;
    if (line.empty()) {
      // At the end _ReadPhysicalLine keeps returning true with an empty line, so without this test
      // the loop would never stop, for example after a last line holding only a "//" remark.
      if (IsEnd()) return false;
      continue;
    }
    const std::string normalised = Normalise(line);
    // A line of blanks alone shrinks to one character, not to nothing, so it is returned with
    // empty tokens.
    if (normalised.empty()) continue;
    Split(normalised, tokens, count);
    // Skipped lines and raw lines are not counted, so this is not a line number in the file.
    ++m_LineCount;
    return true;
  }
}

bool CScriptReader::ReadRawLine(std::string& line) {
  line.clear();
  if (IsEnd()) return false;
  return _ReadPhysicalLine(line);
}

void CScriptReader::Clear() {
  std::free(m_pBuffer);
  m_pBuffer = nullptr;
  m_pRead = nullptr;
  m_Size = 0;
  m_LineCount = 0;
}

// Through the file layer, so text inside archives is read the same way.
bool CScriptReader::Load(const std::string& path) {
  CFile file;
  if (file.Load(path) != 1) return false;
  const int size = file.GetSize();
  if (size < 0 || !_SetBuffer(static_cast<unsigned>(size))) return false;
  file.Read(m_pBuffer, 1, static_cast<unsigned>(size));
  m_LineCount = 0;
  return true;
}

}  // namespace VostGameSDK4th::Base::File
