// The demo data for tests that only read it. Drawing it is the costliest step of their runs, above
// all under the sanitizers: it is drawn once for the test program and copied into each test's
// folder, with the settings written there over the test's own base as WriteDemoData writes them.
// A part of it alone is drawn once and copied the same way.
#pragma once

#include <string>

namespace DemoData {

class CDemoDataWriter;

// What WriteDemoData(folder, baseSettings, error) writes with the demo's own scripts, byte for
// byte; false with `error`.
bool CopyOfDemoData(const std::string& folder, const std::string& baseSettings, std::string& error);

inline bool CopyOfDemoData(const std::string& folder, const std::string& baseSettings) {
  std::string error;
  return CopyOfDemoData(folder, baseSettings, error);
}

// What `write` and the lists it adds write, drawn once for the test program and copied into
// `folder`; false with `error`.
bool CopyOfDemoPart(void (*write)(CDemoDataWriter&), const std::string& folder, std::string& error);

}  // namespace DemoData
