// A scene that counts for ever and never waits for a frame.
function scene() {
  local n = 0;
  while (true) {
    n++;
  }
}
