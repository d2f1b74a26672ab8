// The CG the frame's gallery hands to its viewer and the viewer hands back: one record for the
// whole process, as only one gallery and one viewer can be open at a time.
#pragma once

namespace VostGameSDK4th::GameFrameWithScript {

struct CgViewSelection {
  int category = 0;
  int index = 0;  // the record within its category
  int variant = 0;
  bool returned = false;  // the viewer has closed on this CG
};

inline CgViewSelection& GetCgViewSelection() {
  static CgViewSelection selection;
  return selection;
}

}  // namespace VostGameSDK4th::GameFrameWithScript
