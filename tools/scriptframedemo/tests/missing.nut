// A scene that reads past the end of its list on the second click.
lanterns <- ["red", "blue"];

function scene() {
  local clicks = 0;
  while (true) {
    if (IsPushLButton(1)) {
      clicks++;
      print("lantern " + lanterns[clicks]);
    }
    Suspend();
  }
}
