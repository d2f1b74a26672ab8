#include "sdk/base/file/ScriptReader.h"

#include <cstddef>
#include <cstdlib>

#include "platform/win32/kernel/ShiftJis.h"
#include "sdk/base/file/File.h"

namespace VostGameSDK4th::Base::File {
namespace {

using vost::kernel::ShiftJisCharacterLength;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

bool IsSeparator(char c) { return IsBlankOrTab(c) || c == ','; }

// Blank and tab runs shrink to their first character; "//" ends the line.
std::string Normalise(const std::string& line) {
  std::string out;
  const size_t n = line.size();
  for (size_t i = 0; i < n;) {
    const char b = line[i];
    if (ShiftJisCharacterLength(line, i) == 2) {
      out.append(line, i, 2);
      i += 2;
    } else if (IsBlankOrTab(b)) {
      out += b;
      for (++i; i < n && IsBlankOrTab(line[i]); ++i) {
      }
    } else if (b == '/' && i + 1 < n && line[i + 1] == '/') {
      break;
    } else {
      out += b;
      ++i;
    }
  }
  return out;
}

void Split(const std::string& line, std::string* tokens, int count) {
  const size_t n = line.size();
  size_t pos = !line.empty() && line[0] == ' ' ? 1 : 0;
  for (int t = 0; t < count && pos < n; ++t) {
    while (pos < n) {
      const char b = line[pos];
      if (ShiftJisCharacterLength(line, pos) == 2) {
        tokens[t].append(line, pos, 2);
        pos += 2;
        continue;
      }
      ++pos;
      if (IsSeparator(b)) break;
      tokens[t] += b;
    }
  }
}

}  // namespace

CScriptReader::~CScriptReader() { Clear(); }

bool CScriptReader::_SetBuffer(unsigned n) {
  Clear();
  m_pBuffer = static_cast<char*>(std::malloc(size_t(n) + 1));
  if (!m_pBuffer) return false;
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
    const char b = *m_pRead++;
    if (vost::kernel::IsShiftJisLeadByte(static_cast<unsigned char>(b))) {
      // A lead byte needs its second byte inside the text.
      if (m_pRead - m_pBuffer >= static_cast<std::ptrdiff_t>(m_Size)) {
        m_pRead = m_pBuffer + m_Size + 1;
        return false;
      }
      line += b;
      line += *m_pRead++;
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
      if (IsEnd()) return false;
      continue;
    }
    const std::string normalised = Normalise(line);
    if (normalised.empty()) continue;
    Split(normalised, tokens, count);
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
