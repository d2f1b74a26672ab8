// A scene whose included title opens a verbatim string it never closes.
#include "verbatim/title.nut"
function scene() {
  while (true) Suspend();
}
