#include "nosuch.nut"
// A scene whose first line includes a file that is not there.
function scene() {
  while (true) Suspend();
}
