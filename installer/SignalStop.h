// The end of the session, of the installer's terminal, or Ctrl-C (SIGTERM, SIGHUP, SIGINT) while
// the installer copies ends the installation as its cancel does: the copy is held before its
// next step and undone, standard error says so, and only then does the program end with the
// signal's status. A copy that can no longer be undone (its last step has begun) is finished
// first. Outside an installation a signal ends the program at once, as it would anyway: nothing
// is half done there. A box waiting for the user's answer holds the end until it is answered.
#pragma once

#include "installer/SetupHelper2.h"

#include <string>

namespace VostGameSDK4th::Installer {

class CSignalStop {
 public:
  // Takes the signals for `helper`'s installation, holding its copy when one arrives.
  explicit CSignalStop(Base::Auxiliary::CSetupHelper2& helper);
  ~CSignalStop();
  CSignalStop(const CSignalStop&) = delete;
  CSignalStop& operator=(const CSignalStop&) = delete;

  // Whether a signal arrived (any thread); once it has, the copy was held if it still could be.
  static bool IsRequested();
  // Whether a signal holds the copy short of its end: it is to be undone.
  static bool HoldsCopy();
  // The installation has ended (`installed` or not, which `folder` names): after a signal,
  // standard error says how and the program ends with the signal's status; otherwise a signal
  // from here on ends it at once. Returns only when no signal arrived.
  void End(bool installed, const std::string& folder);
};

}  // namespace VostGameSDK4th::Installer
