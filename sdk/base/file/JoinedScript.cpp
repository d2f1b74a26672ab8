#include "sdk/base/file/JoinedScript.h"

#include "platform/win32/kernel/Readable.h"
#include "platform/win32/Windows.h"
#include "sdk/base/file/File.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace VostGameSDK4th::Base::File {

namespace {

constexpr char kInclude[] = "#include";
constexpr size_t kIncludeLength = sizeof kInclude - 1;

// The walk over one file's bytes. A Shift-JIS lead byte always takes the byte after it along
// (inside comments and names too), so a second byte is never read as syntax; a lead byte that
// ends the file is taken alone.
class ScriptText {
 public:
  ScriptText(const char* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

  bool AtEnd() const { return m_Index >= m_Size; }
  size_t Remaining() const { return m_Size - m_Index; }
  bool StartsWith(const char* text, size_t length) const {
    return m_Size - m_Index >= length && std::memcmp(m_Bytes + m_Index, text, length) == 0;
  }
  char Peek() const { return m_Bytes[m_Index]; }
  // The line the walk is on, counted from 1 (a line feed is never a second byte).
  int Line() const { return 1 + int(std::count(m_Bytes, m_Bytes + m_Index, '\n')); }
  // The next character, one or two bytes, appended to `out` when given.
  void Take(std::vector<char>* out) {
    const size_t length = CharLength();
    if (out) out->insert(out->end(), m_Bytes + m_Index, m_Bytes + m_Index + length);
    m_Index += length;
  }
  void Skip(size_t bytes) { m_Index += bytes; }
  // Skips characters up to the first of `stops`; true when one was found (it is left in place).
  bool SkipTo(const char* stops, std::vector<char>* out = nullptr) {
    while (!AtEnd() && (Peek() == 0 || !std::strchr(stops, Peek()))) Take(out);
    return !AtEnd();
  }
  // Skips up to and including the first "*/" (to the end when there is none); the number of line
  // ends passed.
  int SkipBlockComment() {
    int lineEnds = 0;
    while (!AtEnd() && !StartsWith("*/", 2)) {
      lineEnds += Peek() == '\n';
      Take(nullptr);
    }
    if (!AtEnd()) Skip(2);
    return lineEnds;
  }

 private:
  size_t CharLength() const {
    const bool pair = IsShiftJisLeadByte(static_cast<unsigned char>(m_Bytes[m_Index])) && m_Index + 1 < m_Size;
    return pair ? 2 : 1;
  }

  const char* m_Bytes;
  size_t m_Size;
  size_t m_Index = 0;
};

// The name of an "#include" whose keyword was just passed: everything from after the first '"'
// or '<' up to the first '"' or '>' (both delimiters passed over).
std::string ReadIncludeName(ScriptText& text) {
  std::vector<char> name;
  if (text.SkipTo("\"<")) {
    text.Skip(1);
    if (text.SkipTo("\">", &name)) text.Skip(1);
  }
  return std::string(name.begin(), name.end());
}

// An absolute name as written; any other beside the including file.
std::string IncludePath(const std::string& includingFullPath, const std::string& name) {
  if (IsAbsolutePath(name)) return name;
  std::string folder, ignored;
  SplitDirectoryAndName(includingFullPath, folder, ignored);
  return CollapseBackslashes(folder + "\\" + name);
}

// The full path with "." and ".." resolved, so that a file reached through another folder is
// still read once (an include cycle through ".." would otherwise never end).
std::string ResolvedFullPath(const std::string& fileName) {
  const std::string full = GetFullPath(fileName);
  char resolved[MAX_PATH];
  const DWORD length = full.empty() ? 0 : GetFullPathNameA(full.c_str(), MAX_PATH, resolved, nullptr);
  return (length == 0 || length >= MAX_PATH) ? full : std::string(resolved, length);
}

bool ReadWholeFile(const std::string& fileName, std::vector<char>& bytes) {
  CFile file;
  if (!file.Load(fileName)) return false;
  const int size = file.GetSize();
  bytes.resize(size > 0 ? size_t(size) : 0);
  const bool complete = bytes.empty() || file.Read(bytes.data(), 1, unsigned(bytes.size())) == bytes.size();
  file.Close();
  return complete;
}

// Joins a script and its includes into one text, noting a part wherever the text goes on in
// another file or at another line than it would by counting.
class Joiner {
 public:
  explicit Joiner(JoinedScript& script) : m_Script(script) {}

  // `shownName` names the file in messages and parts; `asker` is the message when it cannot be
  // read (nothing for the script itself).
  bool Read(const std::string& fileName, const std::string& shownName, int depth, const std::string& asker) {
    if (depth > kMaxIncludeDepth) {
      m_Script.error = shownName + ": #include nested deeper than " + std::to_string(kMaxIncludeDepth) + " files";
      return false;
    }
    const std::string fullPath = ResolvedFullPath(fileName);
    if (!m_ReadPaths.insert(fullPath).second) return true;
    std::vector<char> bytes;
    if (!ReadWholeFile(fileName, bytes)) {
      m_Script.error = asker;
      return false;
    }
    GoOn(shownName, 1, false);
    ScriptText text(bytes.data(), bytes.size());
    while (!text.AtEnd()) {
      if (text.StartsWith("//", 2)) {
        text.SkipTo("\n");
      } else if (text.StartsWith("/*", 2)) {
        text.Skip(2);
        KeepLineEnds(text.SkipBlockComment());
      } else if (text.Remaining() > kIncludeLength && text.StartsWith(kInclude, kIncludeLength)) {
        text.Skip(kIncludeLength);
        const int line = text.Line();
        const std::string name = ReadIncludeName(text);
        const std::string path = IncludePath(fullPath, name);
        const std::string includeAsker = shownName + ":" + std::to_string(line) + ": cannot include \"" + name + "\"";
        if (!Read(path, VostReadablePath(ResolvedFullPath(path)), depth + 1, includeAsker)) return false;
        GoOn(shownName, text.Line(), true);
      } else if (text.Peek() == '#') {
        text.Skip(1);
      } else {
        text.Take(&m_Script.text);
      }
    }
    return true;
  }

 private:
  // The joined text goes on with `file` at its line `line`, from the line it is on (an included
  // file begins there) or, when `afterInclude`, from the next: a last line without a line end
  // stays with the included file.
  void GoOn(const std::string& file, int line, bool afterInclude) {
    const std::vector<char>& text = m_Script.text;
    const int openLine = afterInclude && !text.empty() && text.back() != '\n';
    const SQInteger joinedLine = JoinedLine() + openLine;
    line += openLine;
    std::vector<vost::squirrel::SourcePart>& parts = m_Script.parts;
    if (!parts.empty()) {
      const vost::squirrel::SourcePart& last = parts.back();
      if (last.file == file && last.fileLine + (joinedLine - last.firstLine) == line) return;  // counted so already
    }
    parts.push_back({joinedLine, file, line});
  }
  // The line of the joined text its end is on.
  SQInteger JoinedLine() {
    const std::vector<char>& text = m_Script.text;
    m_Lines += std::count(text.begin() + m_CountedBytes, text.end(), '\n');
    m_CountedBytes = text.size();
    return m_Lines;
  }
  // A comment over several lines stays as an empty one holding its line ends, so that the
  // compiler counts lines as they were written; a comment's line end, unlike others, never ends a
  // statement.
  void KeepLineEnds(int lineEnds) {
    if (lineEnds == 0) return;
    std::vector<char>& text = m_Script.text;
    text.insert(text.end(), {'/', '*'});
    text.insert(text.end(), size_t(lineEnds), '\n');
    text.insert(text.end(), {'*', '/'});
  }

  JoinedScript& m_Script;
  std::unordered_set<std::string> m_ReadPaths;
  SQInteger m_Lines = 1;
  size_t m_CountedBytes = 0;
};

}  // namespace

bool ReadJoinedScript(const std::string& fileName, JoinedScript& script, const std::string& name) {
  script = JoinedScript();
  return Joiner(script).Read(fileName, name.empty() ? VostReadablePath(fileName) : name, 0, "");
}

}  // namespace VostGameSDK4th::Base::File
