// Where the demo's text sources live: the one unit compiled with the source tree's path.
#include "tools/demodata/DemoData.h"

namespace DemoData {

std::string DemoSourceFolder() { return VOST_DEMO_SOURCE; }

std::string OpeningScriptSources() { return DemoSourceFolder() + "/scenario/opening"; }

std::string StoryScriptSources() { return DemoSourceFolder() + "/scenario/story"; }

}  // namespace DemoData
