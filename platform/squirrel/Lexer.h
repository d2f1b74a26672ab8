// Splits script text into tokens, tracking line and column for error messages.
#pragma once
#include "platform/squirrel/squirrel.h"
#include <string>

namespace vost::squirrel {

enum SQToken {
  kTkEof = 256, kTkIdentifier, kTkStringLiteral, kTkInteger, kTkFloat,
  kTkEq, kTkNe, kTkLe, kTkGe, kTkAnd, kTkOr, kTkPlusplus, kTkMinusminus, kTkPluseq, kTkMinuseq,
  kTkMuleq, kTkDiveq, kTkModeq, kTkNewslot, kTkDoubleColon, kTkShiftl, kTkShiftr, kTkUshiftr,
  kTkAttrOpen, kTkAttrClose, kTkVarparams,
  kTkWhile, kTkDo, kTkIf, kTkElse, kTkBreak, kTkContinue, kTkReturn, kTkNull, kTkFunction,
  kTkLocal, kTkFor, kTkForeach, kTkIn, kTkTypeof, kTkDelete, kTkTry, kTkCatch, kTkThrow,
  kTkClone, kTkYield, kTkResume, kTkSwitch, kTkCase, kTkDefault, kTkThis, kTkParent, kTkClass,
  kTkExtends, kTkConstructor, kTkInstanceof, kTkVargc, kTkVargv, kTkTrue, kTkFalse, kTkStatic,
  kTkEnum, kTkConst, kTkDelegate,
};

class SQLexer {
 public:
  SQLexer(const SQChar* text, SQInteger size);
  // Reads the next token; false with Error() set on malformed input, tokenLine and tokenColumn
  // then naming the last character read.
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
  int AdvanceInText();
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
  bool m_ColumnRestarted = false;  // a line has ended outside a comment or verbatim string
  std::string m_Error;
};

}  // namespace vost::squirrel
