/*
 * Keeps a script's lines as key and value pairs in file order and looks them up by linear search.
 * The static getters ask the application's settings, and give an empty string or 0 while there is
 * no initializer.
 */
#include "sdk/base/file/InitializerScript.h"

#include <cstdio>

#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/ScriptReader.h"

namespace VostGameSDK4th::Base::AppFrame {

bool CInitializerScript::Load(const std::string& path) {
  m_Pairs.clear();
  File::CScriptReader reader;
  if (!reader.Load(path)) return false;
  Read(reader);
  return true;
}

void CInitializerScript::Read(File::CScriptReader& reader) {
  std::string tokens[2];
  while (reader.ReadLine(tokens, 2)) m_Pairs.emplace_back(tokens[0], tokens[1]);
}

std::string CInitializerScript::Find(const std::string& key) const {
  // The first pair wins when a key is repeated.
  for (const auto& [k, v] : m_Pairs)
    if (k == key) return v;
  return "";
}

int CInitializerScript::FindInt(const std::string& key) const {
  const std::string value = Find(key);
  int number = 0;
  // Takes a leading number, so "12px" gives 12; a missing key and text such as "abc" both give 0.
  if (value.empty() || std::sscanf(value.c_str(), "%d", &number) != 1) return 0;
  return number;
}

std::string CInitializerScript::GetString(const std::string& key) {
  return g_pAppInitializer ? g_pAppInitializer->GetSettings().Find(key) : std::string();
}

int CInitializerScript::GetInt(const std::string& key) {
  return g_pAppInitializer ? g_pAppInitializer->GetSettings().FindInt(key) : 0;
}

}  // namespace VostGameSDK4th::Base::AppFrame
