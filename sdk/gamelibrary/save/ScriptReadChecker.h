// Which commands of which scenario scripts the player has seen: per script, ranges of command
// ids, kept in read.sav. Skip mode stops at commands not read yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/base/file/Archive.h"

namespace VostGameSDK4th::GameLibrary {

// Every id from first to last, both included; first <= last.
struct READ_RANGE {
  uint32_t first = 0;
  uint32_t last = 0;
  bool operator==(const READ_RANGE&) const = default;
};

class CScriptReadChecker : public Base::File::ISerialize {
 public:
  struct SCRIPT_READ_INFO {
    std::string name;  // as first given or as read from the file
    std::string key;  // the name with '\' turned into '/', what lookups compare
    std::vector<READ_RANGE> ranges;  // in insertion order
  };

  CScriptReadChecker() = default;
  CScriptReadChecker(const CScriptReadChecker&) = delete;
  CScriptReadChecker& operator=(const CScriptReadChecker&) = delete;
  ~CScriptReadChecker() override;

  void SetRead(const std::string& script, uint32_t id);
  bool IsRead(const std::string& script, uint32_t id);
  void Clear();
  // Clears, then appends the file's records as they stand; false when it can't be loaded.
  bool Load(const std::string& path);
  bool Save(const std::string& path);
  // The read.sav stream: script count, then per script its name, range count and ranges.
  void Serialize(Base::File::IArchive* archive) override;
  // Null when the script has no record.
  SCRIPT_READ_INFO* _Find(const std::string& script);

  // In the order the records were created or read.
  const std::vector<SCRIPT_READ_INFO>& GetScripts() const { return m_Scripts; }

 private:
  std::vector<SCRIPT_READ_INFO> m_Scripts;
};

}  // namespace VostGameSDK4th::GameLibrary
