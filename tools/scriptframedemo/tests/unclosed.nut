// A scene with a call left open on its fifth line.
function scene() {
  LoadSprite(10, "pg\\demo_back.bmp", false);
  while (true) {
    SetSpritePos(10, 0, 0;
    Suspend();
  }
}
