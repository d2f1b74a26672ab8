/*
 * Reads a layout file line by line as keys and records, with one flag telling whether a record is
 * open. The caller loads, takes a key, calls BeginRecord(), reads the fields and finishes with
 * EndRecord(). Once the flag says ended, every field read returns without taking a line, so a
 * short record cannot run into the next one.
 */
#include "sdk/gameframewithscript/LayoutRecordReader.h"

#include "sdk/base/util/StringUtil.h"

namespace VostGameSDK4th::GameFrameWithScript {
namespace {
constexpr const char* kEndLine = "##";
constexpr int kMaxFields = 5;
}

bool CLayoutRecordReader::Load(const std::string& path) {
  m_Ended = true;
  return m_Reader.Load(path);
}

// Does not look at the flag: without EndRecord() first, leftover data lines would come back as
// keys.
bool CLayoutRecordReader::NextKey(std::string* key) {
  std::string fields[1];
  if (!m_Reader.ReadLine(fields, 1)) return false;
  *key = fields[0];
  return true;
}

bool CLayoutRecordReader::ReadFields(std::string* fields, int count) {
  if (m_Ended || count < 1 || count > kMaxFields) return false;
  // Read into a local array so that the end line never reaches the caller's fields.
  std::string line[kMaxFields];
  if (!m_Reader.ReadLine(line, count) || line[0] == kEndLine) {
    m_Ended = true;
    return false;
  }
  for (int i = 0; i < count; ++i) fields[i] = line[i];
  return true;
}

void CLayoutRecordReader::ReadFile(std::string& file) {
  std::string fields[1];
  if (ReadFields(fields, 1)) file = fields[0];
}

void CLayoutRecordReader::ReadInt(int& value) {
  std::string fields[1];
  if (ReadFields(fields, 1)) value = ::StringToInt(fields[0]);
}

void CLayoutRecordReader::ReadPair(int& first, int& second) {
  std::string fields[2];
  if (!ReadFields(fields, 2)) return;
  first = ::StringToInt(fields[0]);
  second = ::StringToInt(fields[1]);
}

void CLayoutRecordReader::ReadPicture(SCRIPT_LAYOUT_PICTURE& picture) {
  ReadFile(picture.file);
  ReadPair(picture.x, picture.y);
  ReadPair(picture.columns, picture.rows);
  ReadPair(picture.column, picture.row);
}

void CLayoutRecordReader::ReadButton(SCRIPT_LAYOUT_BUTTON& button) {
  ReadFile(button.file);
  ReadPair(button.x, button.y);
  ReadPair(button.columns, button.rows);
  // If the record ended after the grid line, these reads leave the cells as they were.
  for (auto& cell : button.cells.cell) ReadPair(cell[0], cell[1]);
}

void CLayoutRecordReader::EndRecord() {
  std::string fields[1];
  // Returns at once when a read already met the end line, so the next record stays whole.
  while (ReadFields(fields, 1)) {
  }
}

}  // namespace VostGameSDK4th::GameFrameWithScript
