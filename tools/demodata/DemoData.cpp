#include "tools/demodata/DemoData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace DemoData {

namespace {

std::string FirstToken(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t,");
  if (start == std::string::npos) return "";
  return line.substr(start, line.find_first_of(" \t,", start) - start);
}

}  // namespace

std::string CDemoDataWriter::Path(const std::string& gamePath) const {
  std::string relative = gamePath;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const std::filesystem::path path = std::filesystem::path(m_Folder) / relative;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  return path.string();
}

bool CDemoDataWriter::WriteImage(const std::string& gamePath, const CDemoImage& image) {
  const bool ok = image.SaveBmp(Path(gamePath));
  m_Ok = m_Ok && ok;
  m_Files += ok;
  return ok;
}

bool CDemoDataWriter::WriteText(const std::string& gamePath, const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::ofstream file(Path(gamePath), std::ios::binary);
  file.write(crlf.data(), std::streamsize(crlf.size()));
  const bool ok = bool(file);
  m_Ok = m_Ok && ok;
  m_Files += ok;
  return ok;
}

void CDemoDataWriter::SetKey(const std::string& key, const std::string& value) {
  for (auto& pair : m_Keys)
    if (pair.first == key) {
      pair.second = value;
      return;
    }
  m_Keys.emplace_back(key, value);
}

bool CDemoDataWriter::WriteSettings(const std::string& base) {
  std::string text;
  if (!base.empty()) {
    std::ifstream file(base, std::ios::binary);
    if (!file) m_Ok = false;
    std::string line;
    while (std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string key = FirstToken(line);
      const bool replaced = std::any_of(m_Keys.begin(), m_Keys.end(), [&](const auto& pair) { return pair.first == key; });
      if (!replaced) text += line + '\n';
    }
  }
  for (const auto& [key, value] : m_Keys) text += key + ' ' + value + '\n';
  return WriteText("cfg\\init.ini", text);
}

bool WriteDemoData(const std::string& folder, const std::string& baseSettings) {
  CDemoDataWriter writer(folder);
  WriteTalkWindowData(writer);
  WriteMenuWidgetData(writer);
  writer.WriteSettings(baseSettings);
  return writer.Ok();
}

}  // namespace DemoData
