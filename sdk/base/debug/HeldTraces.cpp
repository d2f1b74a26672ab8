/*
 * Chains one thread's holds from the innermost outwards and, as each ends undropped, passes its
 * lines to the next.
 */
#include "sdk/base/debug/HeldTraces.h"

#include "sdk/base/debug/DebugWindow.h"

namespace VostGameSDK4th::Base::Auxiliary {

namespace {
thread_local CHeldTraces* t_innermost = nullptr;
}  // namespace

CHeldTraces::CHeldTraces() : m_Outer(t_innermost) { t_innermost = this; }

CHeldTraces::~CHeldTraces() {
  // Unlinked first, so that Hold below fills the outer hold, not the list being looped over.
  t_innermost = m_Outer;
  if (m_Dropped) return;
  for (const std::string& line : m_Lines)
    if (!Hold(line.c_str())) CDebugWindow::GetInstance()->Output(line.c_str());
}

bool CHeldTraces::Hold(const char* line) {
  if (!t_innermost) return false;
  t_innermost->m_Lines.push_back(line);
  return true;
}

}  // namespace VostGameSDK4th::Base::Auxiliary
