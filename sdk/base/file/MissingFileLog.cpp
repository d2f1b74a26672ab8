#include "sdk/base/file/MissingFileLog.h"

#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/File.h"

#include <mutex>
#include <set>

namespace VostGameSDK4th::Base::File {
namespace {

// Whether this run has not logged the file yet; it counts as logged from now on.
bool FirstTime(const std::string& name) {
  static std::mutex lock;
  static std::set<std::string> logged;
  std::lock_guard<std::mutex> guard(lock);
  return logged.insert(name).second;
}

}  // namespace

std::string AskerName(const std::source_location& asker) {
  std::string name = asker.function_name();
  name = name.substr(0, name.find('('));
  if (const size_t space = name.rfind(' '); space != std::string::npos) name.erase(0, space + 1);
  // The class and the function: the last two parts of the qualified name.
  const size_t last = name.rfind("::");
  if (last != std::string::npos && last > 0) {
    const size_t before = name.rfind("::", last - 1);
    if (before != std::string::npos) name.erase(0, before + 2);
  }
  return name;
}

void LogIfMissing(const std::string& name, const std::source_location& asker) {
  if (name.empty()) return;
  CFile probe;
  if (probe.Load(name) == 1 || !FirstTime(name)) return;
  DebugLog("%s() ファイルがない[%s]", AskerName(asker).c_str(), VostReadablePath(name).c_str());
}

void MarkMissingTold(const std::string& name) { FirstTime(name); }

}  // namespace VostGameSDK4th::Base::File
