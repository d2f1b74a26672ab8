// One command of a compiled talk script, and the factory and translator through which the
// command control runs it.
#pragma once

#include <cstdint>
#include <string>

namespace VostGameSDK4th::GameLibrary {

inline constexpr int kScriptIntArgCount = 32;
inline constexpr int kScriptStrArgCount = 32;
inline constexpr int kScriptBranchCount = 16;

// A newly built record is all zero with empty strings; copies copy every field.
struct ScriptCommand {
  int32_t code = 0;
  int32_t intArgs[kScriptIntArgCount] = {};
  std::string strArgs[kScriptStrArgCount];
  uint32_t nextId = 0;  // 0: the end of the script
  uint32_t branchIds[kScriptBranchCount] = {};  // 0: none
  uint32_t spare[2] = {};  // kept, never interpreted
  std::string text;  // the command's source or comment, never interpreted
  uint32_t id = 0;  // 0: none, 1: the start record

  bool operator==(const ScriptCommand&) const = default;
};

// What a translator's Execute answers.
enum ScriptResult : int {
  kScriptYield = 1,  // done: move to the next record and end the call
  kScriptContinue = 2,  // done: move to the next record and run it now
  kScriptJumped = 4,  // the command moved the position: run the record now current
  // any other value: not finished, run it again on the next call
};

class IScriptTranslator {
 public:
  // May rewrite the record's string arguments.
  virtual int Execute(ScriptCommand& command) = 0;
  virtual ~IScriptTranslator() = default;
};

class IScriptTranslatorFactory {
 public:
  // Null when the code has no translator.
  virtual IScriptTranslator* Create(int code) = 0;
  virtual void Release(IScriptTranslator* translator) = 0;
  virtual ~IScriptTranslatorFactory() = default;
};

}  // namespace VostGameSDK4th::GameLibrary
