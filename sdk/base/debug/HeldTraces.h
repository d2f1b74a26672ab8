// Debug traces held back on one thread while a step runs that may report what they say in one
// line of its own (a talk command naming its script and record for a picture that did not load).
#pragma once

#include <string>
#include <vector>

namespace VostGameSDK4th::Base::Auxiliary {

class CHeldTraces {
 public:
  // From here on this thread's DebugTrace lines are held; holds nest.
  CHeldTraces();
  // Hands the held lines to the debug window in order, unless Drop was called.
  ~CHeldTraces();
  CHeldTraces(const CHeldTraces&) = delete;
  CHeldTraces& operator=(const CHeldTraces&) = delete;

  // The step has said what the held lines say.
  void Drop() { m_Dropped = true; }
  // Called by DebugTrace: true when a hold of this thread took the line.
  static bool Hold(const char* line);

 private:
  std::vector<std::string> m_Lines;
  CHeldTraces* m_Outer;
  bool m_Dropped = false;
};

}  // namespace VostGameSDK4th::Base::Auxiliary
