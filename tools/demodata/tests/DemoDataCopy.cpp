#include "tools/demodata/tests/DemoDataCopy.h"

#include "tools/common/WholeFile.h"
#include "tools/demodata/DemoData.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace DemoData {

namespace {

namespace fs = std::filesystem;

// What `draw` writes into the folder it is given, drawn once, in a folder of this process's own
// that goes with it; or the demo data another program drew into a folder it keeps.
class DrawnData {
 public:
  explicit DrawnData(const std::function<bool(const std::string&, std::string&)>& draw) {
    std::string pattern = (fs::temp_directory_path() / "vost-drawn-demo-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      m_Error = "cannot make a folder like " + pattern;
      return;
    }
    m_Folder = pattern;
    m_Data = m_Folder / "data";
    m_Written = draw(m_Data.string(), m_Error);
  }
  explicit DrawnData(const fs::path& drawnElsewhere)
      : m_Data(drawnElsewhere), m_Error(DrawnDataRefusal(drawnElsewhere.string())) {
    m_Written = m_Error.empty();
  }
  ~DrawnData() {
    // A child that forked from this process and ended does not take its parent's copy with it.
    std::error_code ignored;
    if (!m_Folder.empty() && ::getpid() == m_Owner) fs::remove_all(m_Folder, ignored);
  }
  DrawnData(const DrawnData&) = delete;
  DrawnData& operator=(const DrawnData&) = delete;

  bool Written() const { return m_Written; }
  const std::string& Error() const { return m_Error; }
  const fs::path& Data() const { return m_Data; }

 private:
  fs::path m_Folder, m_Data;
  pid_t m_Owner = ::getpid();
  bool m_Written = false;
  std::string m_Error;
};

// The demo data without a base: as makedemodata drew it for the test run (the folder named in
// VOST_DRAWN_DEMO_DATA, cmake/Vost.cmake), or drawn here.
const DrawnData& Drawn() {
  static const DrawnData drawn = [] {
    const char* elsewhere = std::getenv("VOST_DRAWN_DEMO_DATA");
    if (elsewhere && *elsewhere) return DrawnData(fs::path(elsewhere));
    return DrawnData([](const std::string& folder, std::string& error) { return WriteDemoData(folder, "", error); });
  }();
  return drawn;
}

// Copies the drawing into `folder` (made if missing), over what is there.
bool CopyDrawing(const DrawnData& drawn, const std::string& folder, std::string& error) {
  if (!drawn.Written()) {
    error = drawn.Error();
    return false;
  }
  std::error_code failure;
  fs::create_directories(folder, failure);
  if (!failure) fs::copy(drawn.Data(), folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, failure);
  if (failure) error = "the demo data could not be copied into " + folder + ": " + failure.message();
  return !failure;
}

// The settings drawn without a base hold the demo's own keys alone, "key value" a line.
bool SetOwnKeys(const fs::path& settings, CDemoDataWriter& writer) {
  std::string text;
  if (!VostGameSDK4th::Tools::ReadWholeFile(settings, text)) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    writer.SetKey(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
  }
  return true;
}

}  // namespace

bool CopyOfDemoData(const std::string& folder, const std::string& baseSettings, std::string& error) {
  const DrawnData& drawn = Drawn();
  if (!CopyDrawing(drawn, folder, error)) return false;
  CDemoDataWriter writer(folder);
  const fs::path settings = drawn.Data() / "cfg" / "init.ini";
  if (!SetOwnKeys(settings, writer)) {
    error = settings.string() + ": cannot be read";
    return false;
  }
  if (!writer.WriteSettings(baseSettings)) {
    error = "the settings could not be written into " + folder + ": " + writer.FirstFailure();
    return false;
  }
  return true;
}

bool CopyOfDemoPart(void (*write)(CDemoDataWriter&), const std::string& folder, std::string& error) {
  // One drawing a part, kept until the program ends.
  static std::map<void (*)(CDemoDataWriter&), std::unique_ptr<DrawnData>> parts;
  std::unique_ptr<DrawnData>& drawn = parts[write];
  if (!drawn) {
    drawn = std::make_unique<DrawnData>([write](const std::string& into, std::string& why) {
      CDemoDataWriter writer(into);
      write(writer);
      writer.WriteLists();
      if (!writer.Ok()) why = "the part could not all be written to " + into + ": " + writer.FirstFailure();
      return writer.Ok();
    });
  }
  return CopyDrawing(*drawn, folder, error);
}

}  // namespace DemoData
