// A scene written outside the demo: lanterns lit one by one on the demo's evening background.
// Every click lights the next lantern and the star above them grows; the cells count the clicks.
lit <- 0;

function light(index) {
  LoadSprite(20 + index, "pg\\marker.bmp", true);
  SetSpritePos(20 + index, 160 + index * 200, 420 - index * 40);
  print("lantern " + (index + 1) + " lit");
}

function scene() {
  LoadSprite(10, "pg\\demo_back.bmp", false);
  LoadSprite(11, "pg\\star.bmp", true);
  SetSpritePos(11, 576, 80);
  LoadDivideSprite(12, "pg\\cells.bmp", true, 4, 1);
  SetDivideSpritePos(12, 40, 600);
  local frame = 0;
  while (true) {
    if (IsPushLButton(1) && lit < 5) {
      light(lit);
      lit++;
      SetDivideSpriteNum(12, lit % 4, 0);
    }
    local grow = 0.5 + lit * 0.25;
    SetSpriteScale(11, grow, grow, 64, 64);
    SetSpriteRotate(11, 0, 0, frame * 2, 64, 64);
    frame++;
    Suspend();
  }
}
