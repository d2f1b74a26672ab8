// A folder of the benchmark's own under the temporary one (made new, no other run's), for the benchmarks that read game data
// as the game does: the benchmark writes its data into data/, which is read loose or packed into
// a game folder's archives (game/); that folder is made the current one and its settings read by
// an application initializer there; the user data folder (user/) lies beside it. The folder goes
// with the object.
#pragma once

#include "sdk/base/file/AppInitializer.h"
#include "testsupport/ScratchFolder.h"
#include "tools/demodata/DemoData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace BenchData {

enum class DataForm { kLoose, kArchives };

class CBenchFolder {
 public:
  // Writes the data into the folder given; false when it could not.
  using Write = std::function<bool(const std::filesystem::path& data)>;

  // `name` names the folder and, with "bench" after it, the program's command line.
  CBenchFolder(const std::string& name, const Write& write, DataForm form = DataForm::kLoose)
      : m_Folder(vost::test::MakeScratchFolder("vost-" + name + "-bench")),
        m_CommandLine(name + "bench") {
    const std::filesystem::path data = m_Folder / "data";
    std::filesystem::path program = data;
    std::string error;
    m_Ok = write(data);
    if (form == DataForm::kArchives) {
      program = m_Folder / "game";
      m_Ok = m_Ok && DemoData::LayOutGameFolder(data.string(), program.string(), error);
    }
    if (!m_Ok) std::fprintf(stderr, "the benchmark's data could not be written: %s\n", error.c_str());
    setenv("XDG_DATA_HOME", (m_Folder / "user").c_str(), 1);
    SetCurrentDirectoryA(program.c_str());
    m_Initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr,
                                                                                      m_CommandLine.data(), 1);
    SetCurrentDirectoryA(program.c_str());  // the initializer moves to the program's folder
  }
  ~CBenchFolder() { std::filesystem::remove_all(m_Folder); }
  CBenchFolder(const CBenchFolder&) = delete;
  CBenchFolder& operator=(const CBenchFolder&) = delete;

  // False when the data could not be written or laid out.
  bool Ok() const { return m_Ok; }

 private:
  std::filesystem::path m_Folder;
  std::string m_CommandLine;
  bool m_Ok = false;
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
};

}  // namespace BenchData
