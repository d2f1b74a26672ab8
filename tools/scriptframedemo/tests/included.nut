// A scene whose included file fails, named as the include writes it.
#include "included/fails.txt"
function scene() {
  print("a # and a // in a string");
  while (!IsPushLButton(1)) Suspend();
  Fails();
}
