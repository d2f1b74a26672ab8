// A scene with a picture the demo data lacks and a native given too few arguments: both named,
// and the scene plays on.
function scene() {
  LoadSprite(10, "pg\\starr.bmp", true);
  print("height " + GetButtonSpriteHeight());
  while (true) Suspend();
}
