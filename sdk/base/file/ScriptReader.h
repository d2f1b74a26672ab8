// Tokenizer of every text settings and layout file: Shift-JIS lines split on blanks, tabs and
// commas, with "//" comments and no quoting.
#pragma once

#include <string>

namespace VostGameSDK4th::Base::File {

class CScriptReader {
 public:
  CScriptReader() = default;
  CScriptReader(const CScriptReader&) = delete;
  CScriptReader& operator=(const CScriptReader&) = delete;
  virtual ~CScriptReader();

  bool Load(const std::string& path);
  // Makes room for n bytes of text (callers copy their text in) followed by a line feed.
  bool _SetBuffer(unsigned n);
  // The next logical line cut into at most count tokens; false when no line is left.
  bool ReadLine(std::string* tokens, int count);
  // The next physical line as it stands, carriage returns removed.
  bool ReadRawLine(std::string& line);
  bool IsEnd() const;
  void Clear();

  // The text with one line feed appended; callers may rewind m_pRead and m_LineCount.
  char* m_pBuffer = nullptr;
  const char* m_pRead = nullptr;
  unsigned m_Size = 0;
  int m_LineCount = 0;

 private:
  bool _HasPassedEnd() const;
  bool _ReadPhysicalLine(std::string& line);
};

}  // namespace VostGameSDK4th::Base::File
