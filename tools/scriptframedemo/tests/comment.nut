// A scene with a comment never closed: the rest of the file would be lost in it.
function scene() {
  /* the lanterns go here
  while (true) Suspend();
}
