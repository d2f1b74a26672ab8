// Splits script text into tokens, tracking line and column for error messages.
#pragma once
#include "platform/squirrel/squirrel.h"
#include <string>

namespace vost::squirrel {

enum SQToken {
  TK_EOF = 256, TK_IDENTIFIER, TK_STRING_LITERAL, TK_INTEGER, TK_FLOAT,
  TK_EQ, TK_NE, TK_LE, TK_GE, TK_AND, TK_OR, TK_PLUSPLUS, TK_MINUSMINUS, TK_PLUSEQ, TK_MINUSEQ,
  TK_MULEQ, TK_DIVEQ, TK_MODEQ, TK_NEWSLOT, TK_DOUBLE_COLON, TK_SHIFTL, TK_SHIFTR, TK_USHIFTR,
  TK_ATTR_OPEN, TK_ATTR_CLOSE, TK_VARPARAMS,
  TK_WHILE, TK_DO, TK_IF, TK_ELSE, TK_BREAK, TK_CONTINUE, TK_RETURN, TK_NULL, TK_FUNCTION,
  TK_LOCAL, TK_FOR, TK_FOREACH, TK_IN, TK_TYPEOF, TK_DELETE, TK_TRY, TK_CATCH, TK_THROW,
  TK_CLONE, TK_YIELD, TK_RESUME, TK_SWITCH, TK_CASE, TK_DEFAULT, TK_THIS, TK_PARENT, TK_CLASS,
  TK_EXTENDS, TK_CONSTRUCTOR, TK_INSTANCEOF, TK_VARGC, TK_VARGV, TK_TRUE, TK_FALSE, TK_STATIC,
  TK_ENUM, TK_CONST, TK_DELEGATE,
};

class SQLexer {
 public:
  SQLexer(const SQChar* text, SQInteger size);
  // Reads the next token; false with Error() set on malformed input.
  bool Next();
  int token = 0;
  int prevToken = 0;  // the token consumed last
  bool prevWasNewline = false;
  SQInteger line = 1;
  SQInteger column = 1;
  SQInteger tokenLine = 1;
  SQInteger tokenColumn = 1;
  std::string svalue;
  SQInteger ivalue = 0;
  SQFloat fvalue = 0;
  const std::string& Error() const { return m_Error; }
  static const char* TokenText(int tok);

 private:
  int Peek(SQInteger ahead = 0) const { return m_Pos + ahead < m_Size ? static_cast<unsigned char>(m_Text[m_Pos + ahead]) : -1; }
  int Advance();
  bool Fail(const std::string& msg);
  bool SkipBlank();
  bool ReadToken();
  bool ReadString(int delim, bool verbatim);
  bool ReadNumber();
  bool ReadOperator(int c);
  void ReadIdentifier();
  const SQChar* m_Text;
  SQInteger m_Size;
  SQInteger m_Pos = 0;
  std::string m_Error;
};

}  // namespace vost::squirrel
