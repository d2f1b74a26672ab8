/*
 * Probes for a file by opening it and logs its absence with the place that asked. Both public
 * calls that deal with absence go through the one set of names in FirstTime, so a name marked as
 * told beforehand is not logged later.
 */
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

std::string AskerName(const FileAsker& asker) {
  const std::string file = asker.file;
  const size_t folder = file.find_last_of('/');
  const std::string fileName = folder == std::string::npos ? file : file.substr(folder + 1);
  return fileName + ":" + std::to_string(asker.line) + " " + asker.function + "()";
}

void LogIfMissing(const std::string& name, const FileAsker& asker) {
  if (name.empty()) return;
  CFile probe;
  // The probe comes first, so a file that opens never enters the set and is still logged if it
  // goes missing later.
  if (probe.Load(name) == 1 || !FirstTime(name)) return;
  DebugLog("%s ファイルがない[%s]", AskerName(asker).c_str(), VostReadablePath(name).c_str());
}

void MarkMissingTold(const std::string& name) { FirstTime(name); }

}  // namespace VostGameSDK4th::Base::File
