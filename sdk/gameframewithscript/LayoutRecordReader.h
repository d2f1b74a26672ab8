// Records of the frame's layout files: a key line, data lines read one after another until an
// end line ("##") or the end of the file, then the rest of the record skipped up to its end
// line. A record cut short leaves the fields it did not reach as they were.
#pragma once

#include "sdk/base/file/ScriptReader.h"
#include "sdk/gameframewithscript/GameScript_ButtonSpriteTask.h"

#include <string>

namespace VostGameSDK4th::GameFrameWithScript {

// A picture record: file; position; grid (columns, rows); the cell shown (column, row).
struct SCRIPT_LAYOUT_PICTURE {
  std::string file;
  int x = 0, y = 0;
  int columns = 0, rows = 0;
  int column = 0, row = 0;
};

// The eight lines of a button: file; position; grid; the five state cells.
struct SCRIPT_LAYOUT_BUTTON {
  std::string file;
  int x = 0, y = 0;
  int columns = 0, rows = 0;
  SCRIPT_BUTTON_CELLS cells{};
};

class CLayoutRecordReader {
 public:
  // False when the file cannot be read: no record follows.
  bool Load(const std::string& path);
  // The first field of the next line outside a record; false at the end of the file.
  bool NextKey(std::string* key);
  // Starts a record after its key line.
  void BeginRecord() { m_Ended = false; }
  // The record's next data line cut into at most count fields; false (fields untouched) once the
  // record has ended, at its end line or at the end of the file.
  bool ReadFields(std::string* fields, int count);
  // Forms of one data line: a file name, one number, two numbers.
  void ReadFile(std::string& file);
  void ReadInt(int& value);
  void ReadPair(int& first, int& second);
  void ReadPicture(SCRIPT_LAYOUT_PICTURE& picture);
  void ReadButton(SCRIPT_LAYOUT_BUTTON& button);
  // Skips to and past the record's end line, unless the record already ended.
  void EndRecord();

 private:
  Base::File::CScriptReader m_Reader;
  bool m_Ended = true;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
