// The end of the session, of the terminal, Ctrl-C (SIGTERM, SIGHUP, SIGINT) or any other signal
// sent to end the program (SIGQUIT, SIGUSR1, ...: VostHearEveryEndingSignal) during work that
// must not be cut short ends it as a cancel does: the work is held (the installer's copy before
// its next step, to be undone; setup's installer told, to put the game folder back), standard
// error says how it ended, and only then does the program end with the signal's status. Work
// that can no longer be held (the copy's last step has begun) is finished first. Outside such
// work a signal ends the program at once, as it would anyway: nothing is half done there. A box
// waiting for the user's answer holds the end until it is answered.
#pragma once

#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>

namespace VostGameSDK4th::Installer {

class CSignalStop {
 public:
  // Takes the signals until End; `hold` answers one (its control event), on the platform's
  // signal thread: whether the work is held short of its end.
  explicit CSignalStop(std::function<bool(DWORD event)> hold);
  ~CSignalStop();
  CSignalStop(const CSignalStop&) = delete;
  CSignalStop& operator=(const CSignalStop&) = delete;

  // Whether a signal arrived (any thread); once it has, the work was held if it still could be.
  static bool IsRequested();
  // Whether a signal holds the work short of its end: it is to be undone.
  static bool HoldsCopy();
  // The work has ended: after a signal, standard error says `notice` (a line) and the program
  // ends with the signal's status; otherwise a signal from here on ends it at once. Returns only
  // when no signal arrived.
  void End(const std::string& notice);
};

}  // namespace VostGameSDK4th::Installer
