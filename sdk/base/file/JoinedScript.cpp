#include "sdk/base/file/JoinedScript.h"

#include "platform/win32/kernel/Readable.h"
#include "platform/win32/kernel/ShiftJis.h"
#include "platform/win32/Windows.h"
#include "sdk/base/file/File.h"
#include "sdk/base/util/PathUtil.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace VostGameSDK4th::Base::File {

namespace {

constexpr char kInclude[] = "#include";
constexpr size_t kIncludeLength = sizeof kInclude - 1;
constexpr size_t kUtf8MarkLength = sizeof kUtf8Mark - 1;

// The literals the walk copies as written, by what opens them (the longer opener first), and what
// is said of one its file never closes.
struct Literal {
  std::string_view opener, unclosed;
};
constexpr Literal kLiterals[] = {
    {"@\"", "the verbatim string opened here is never closed (no closing \")"},
    {"\"", "the string opened here is not closed on its line (no closing \")"},
    {"'", "the character literal opened here is not closed on its line (no closing ')"},
};

// The walk over one file's bytes. Outside literals a Shift-JIS lead byte always takes the byte
// after it along (inside comments and names too), so a second byte is never read as syntax; a
// lead byte that ends the file is taken alone. Inside string and character literals the walk
// reads as the compiler does, so that a literal ends where the compiler ends it.
class ScriptText {
 public:
  ScriptText(const char* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

  bool AtEnd() const { return m_Index >= m_Size; }
  bool StartsWith(const char* text, size_t length) const {
    return m_Size - m_Index >= length && std::memcmp(m_Bytes + m_Index, text, length) == 0;
  }
  char Peek() const { return m_Bytes[m_Index]; }
  // The byte after the next one; 0 at the end.
  char PeekSecond() const { return m_Index + 1 < m_Size ? m_Bytes[m_Index + 1] : 0; }
  size_t Index() const { return m_Index; }
  // The line of the byte at `index`, counted from 1 (a line feed is never a second byte).
  int LineAt(size_t index) const { return 1 + int(std::count(m_Bytes, m_Bytes + index, '\n')); }
  int Line() const { return LineAt(m_Index); }
  // The next character, one or two bytes, appended to `out` when given.
  void Take(std::vector<char>* out) { TakeBytes(CharLength(), out); }
  void Skip(size_t bytes) { m_Index += bytes; }
  // Skips characters up to the first of `stops`; true when one was found (it is left in place).
  bool SkipTo(const char* stops, std::vector<char>* out = nullptr) {
    while (!AtEnd() && (Peek() == 0 || !std::strchr(stops, Peek()))) Take(out);
    return !AtEnd();
  }
  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) Skip(1);
  }
  // Skips up to and including the first "*/"; false when there is none (the walk is then at the
  // end). `lineEnds` counts the line ends passed.
  bool SkipBlockComment(int& lineEnds) {
    lineEnds = 0;
    while (!AtEnd() && !StartsWith("*/", 2)) {
      lineEnds += Peek() == '\n';
      Take(nullptr);
    }
    if (AtEnd()) return false;
    Skip(2);
    return true;
  }
  // A string ("..."), verbatim string (@"...", over lines, "" for a quote) or character literal
  // ('.') copied to `out` as written, up to and including its closing quote; false when its file
  // never closes it (a plain literal meets a line end, where the walk then stops, or the end).
  bool CopyLiteral(std::vector<char>& out) {
    const bool verbatim = Peek() == '@';
    if (verbatim) TakeBytes(1, &out);
    const char quote = Peek();
    TakeBytes(1, &out);
    while (!AtEnd() && (verbatim || Peek() != '\n')) {
      const char c = Peek();
      if (IsLiteralPair()) {
        TakeBytes(2, &out);
      } else if (c == quote && !(verbatim && PeekSecond() == quote)) {
        TakeBytes(1, &out);
        return true;
      } else {
        // An escape, or a verbatim string's doubled quote, takes the byte after it along.
        const bool pair = (c == '\\' && !verbatim && PeekSecond() != '\n') || c == quote;
        TakeBytes(pair && m_Index + 1 < m_Size ? 2 : 1, &out);
      }
    }
    return false;
  }

 private:
  size_t CharLength() const { return vost::kernel::ShiftJisCharacterAt({m_Bytes, m_Size}, m_Index).bytes.size(); }
  bool IsLiteralPair() const {
    return vost::kernel::IsShiftJisLiteralPair(static_cast<unsigned char>(Peek()), static_cast<unsigned char>(PeekSecond()));
  }
  void TakeBytes(size_t length, std::vector<char>* out) {
    if (out) out->insert(out->end(), m_Bytes + m_Index, m_Bytes + m_Index + length);
    m_Index += length;
  }

  const char* m_Bytes;
  size_t m_Size;
  size_t m_Index = 0;
};

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The name of an "#include" whose keyword was just passed: blanks, then everything from after a
// '"' or '<' up to the first '"' or '>' on the same line (both delimiters passed over). Empty,
// with `problem` set, when the line holds no such name.
std::string ReadIncludeName(ScriptText& text, std::string& problem) {
  if (!text.AtEnd() && IsNameCharacter(text.Peek())) {
    std::string word = kInclude;
    for (; !text.AtEnd() && IsNameCharacter(text.Peek()); text.Skip(1)) word += text.Peek();
    problem = "\"" + word + "\" is no #include (write #include \"FILE\")";
    return "";
  }
  text.SkipBlanks();
  if (text.AtEnd() || (text.Peek() != '"' && text.Peek() != '<')) {
    problem = "#include needs a file name in double quotes or <> on its line";
    return "";
  }
  text.Skip(1);
  std::vector<char> name;
  if (!text.SkipTo("\">\r\n", &name) || text.Peek() == '\r' || text.Peek() == '\n') {
    problem = "the name of #include is not closed on its line";
    return "";
  }
  text.Skip(1);
  // One name a line: a second name or a statement after it would otherwise be dropped unread.
  text.SkipBlanks();
  if (!text.AtEnd() && !text.StartsWith("//", 2) && !text.StartsWith("/*", 2) && text.Peek() != '\r' && text.Peek() != '\n') {
    problem = "only a comment may follow the name of #include on its line (one #include a line)";
    return "";
  }
  return std::string(name.begin(), name.end());
}

// A name that starts at a root: absolute ("Z:\a.nut", "\\server\a.nut") or from the root of the
// current drive ("/home/me/a.nut", "\a.nut"), which on drive Z is the root of this machine.
bool IsRootedName(const std::string& name) {
  return IsAbsolutePath(name) || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
}

// The name an included file is shown by: its name as the include writes it, in the including
// file's folder as that file is shown, in its separators.
std::string ShownIncludeName(const std::string& includingShown, const std::string& name, bool slashes) {
  if (IsRootedName(name)) {
    const std::string full = GetFullPath(name);
    return full.empty() ? name : VostReadablePath(full);
  }
  const size_t separator = FindLastSeparator(includingShown);
  const std::string joined =
      CollapseBackslashes((separator == std::string::npos ? "" : includingShown.substr(0, separator + 1)) + name);
  return slashes ? ToSlashPath(joined) : joined;
}

// A name from a root as it leads from there; any other beside the including file.
std::string IncludePath(const std::string& includingFullPath, const std::string& name) {
  if (IsRootedName(name)) return GetFullPath(name);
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

// What a file is, so that it is read once by whatever name or link reaches it: its device and
// number on disk for a loose file, else (an archive's entry) its full path.
std::string FileIdentity(const std::string& fullPath) {
  HANDLE file = CreateFileA(fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fullPath;
  ULONGLONG device = 0, index = 0;
  const bool known = VostGetFileIdentity(file, &device, &index);
  CloseHandle(file);
  // A line feed is in no path, so the two kinds never meet.
  return known ? "\n" + std::to_string(device) + ":" + std::to_string(index) : fullPath;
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
  // `slashNames`: included files are shown with slashes, as a person reads a path on this system.
  Joiner(JoinedScript& script, bool slashNames, Utf8Mark utf8Mark)
      : m_Script(script), m_SlashNames(slashNames), m_Utf8Mark(utf8Mark) {}

  // `shownName` names the file in messages and parts; `asker` is the message when it cannot be
  // read (nothing for the script itself).
  bool Read(const std::string& fileName, const std::string& shownName, int depth, const std::string& asker) {
    if (depth > kMaxIncludeDepth) {
      m_Script.error = shownName + ": #include nested deeper than " + std::to_string(kMaxIncludeDepth) + " files";
      return false;
    }
    const std::string fullPath = ResolvedFullPath(fileName);
    if (!m_ReadFiles.insert(FileIdentity(fullPath)).second) return true;
    std::vector<char> bytes;
    if (!ReadWholeFile(fileName, bytes)) {
      m_Script.error = asker;
      return false;
    }
    const bool marked = bytes.size() >= kUtf8MarkLength && std::memcmp(bytes.data(), kUtf8Mark, kUtf8MarkLength) == 0;
    if (marked && m_Utf8Mark == Utf8Mark::kRefused)
      return Fail(shownName, 1, "the file is UTF-8 (it begins with a UTF-8 byte-order mark): scene scripts are read as "
                                "Shift-JIS, so save it as Shift-JIS");
    GoOn(shownName, 1, false);
    const size_t start = marked ? kUtf8MarkLength : 0;
    ScriptText text(bytes.data() + start, bytes.size() - start);
    while (!text.AtEnd()) {
      if (text.StartsWith("//", 2)) {
        text.SkipTo("\n");
      } else if (text.StartsWith("/*", 2)) {
        const size_t opened = text.Index();  // its line counted only when it is needed
        int lineEnds = 0;
        text.Skip(2);
        if (!text.SkipBlockComment(lineEnds))
          return Fail(shownName, text.LineAt(opened), "the comment opened here is never closed (no \"*/\")");
        KeepLineEnds(lineEnds);
      } else if (const Literal* literal = LiteralAt(text)) {
        const size_t opened = text.Index();
        if (!text.CopyLiteral(m_Script.text)) return Fail(shownName, text.LineAt(opened), std::string(literal->unclosed));
      } else if (text.StartsWith(kInclude, kIncludeLength)) {
        const int line = text.Line();
        m_Script.includes = true;
        text.Skip(kIncludeLength);
        std::string problem;
        const std::string name = ReadIncludeName(text, problem);
        if (!problem.empty()) return Fail(shownName, line, problem);
        const std::string includeAsker = Place(shownName, line) + "cannot include \"" + name + "\"";
        const std::string shownInclude = ShownIncludeName(shownName, name, m_SlashNames);
        if (!Read(IncludePath(fullPath, name), shownInclude, depth + 1, includeAsker)) return false;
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
  static const Literal* LiteralAt(const ScriptText& text) {
    for (const Literal& literal : kLiterals)
      if (text.StartsWith(literal.opener.data(), literal.opener.size())) return &literal;
    return nullptr;
  }
  static std::string Place(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }
  bool Fail(const std::string& file, int line, const std::string& problem) {
    m_Script.error = Place(file, line) + problem;
    return false;
  }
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
  const bool m_SlashNames;
  const Utf8Mark m_Utf8Mark;
  std::unordered_set<std::string> m_ReadFiles;  // by FileIdentity
  SQInteger m_Lines = 1;
  size_t m_CountedBytes = 0;
};

}  // namespace

bool ReadJoinedScript(const std::string& fileName, JoinedScript& script, const std::string& name, Utf8Mark utf8Mark) {
  script = JoinedScript();
  const std::string shown = name.empty() ? VostReadablePath(fileName) : name;
  return Joiner(script, !name.empty() || shown != fileName, utf8Mark).Read(fileName, shown, 0, "");
}

}  // namespace VostGameSDK4th::Base::File
