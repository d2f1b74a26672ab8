// Numbers in text, formatted text, dates and small text helpers. Text is Shift-JIS: every
// routine that scans characters passes over the second byte of a two-byte character.
#pragma once

#include "platform/win32/Windows.h"

#include <string>

int StringToInt(const std::string& text);
float StringToFloat(const std::string& text);
std::string IntToString(int value);
// printf-style formatting; one trailing line feed is removed.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Local date and time now; false (outputs untouched) when the local time is not available.
bool GetToday(int& year, int& month, int& day, int& hour, int& minute, int& second);
// Removes single-byte CRs; the character moving into a removed one's place is passed over.
std::string RemoveCarriageReturns(const std::string& text);
// A code for the Windows version (8 or above: 2000 or later; 7 or above: the NT family).
int GetOSVersionCode(int& servicePackMajor);
// The codes the programs differ in: systems newer than the ones each program knows by name.
struct OSVersionCodes {
  int newer9x;   // a Windows 9x with a major version above 4
  int newerNt5;  // NT 5.3 and up
  int nt6[2];    // NT 6.0 and 6.1
  int newerNt6;  // NT 6.2 and up within major 6
  int newerNt;   // NT major 7 and up
};
int GetOSVersionCode(int& servicePackMajor, const OSVersionCodes& codes);
// Opens a document or web page with the shell; true when the shell accepted it.
bool ShellExecuteOpen(const std::string& verb, const std::string& target);
// left <= x < right and top <= y < bottom.
bool IsPointInRect(const RECT& rect, const POINT& point);
