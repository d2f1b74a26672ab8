// The program settings of cfg\init.ini: key and value pairs in file order.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace VostGameSDK4th::Base::File {
class CScriptReader;
}

namespace VostGameSDK4th::Base::AppFrame {

class CInitializerScript {
 public:
  virtual ~CInitializerScript() = default;

  bool Load(const std::string& path);
  // Appends a pair for every line of two tokens the reader gives.
  void Read(File::CScriptReader& reader);
  // The value of the first pair with that key (case-sensitive); "" when none.
  std::string Find(const std::string& key) const;
  // The leading decimal number of the value; 0 when it has none.
  int FindInt(const std::string& key) const;

  // The same lookups in the program settings (those of g_pAppInitializer); "" and 0 outside
  // the initializer's lifetime.
  static std::string GetString(const std::string& key);
  static int GetInt(const std::string& key);

 private:
  std::vector<std::pair<std::string, std::string>> m_Pairs;
};

}  // namespace VostGameSDK4th::Base::AppFrame
