// An instance's field read and written back by name, `p.x = p.x + 3`, 10 million rounds.
class Point {
  x = 0
  y = 1
}
local p = Point()
for (local i = 0; i < 10000000; i++) {
  p.x = p.x + 3
  if (p.x > 1000000) p.x = p.x - 1000000
}
print(p.x + " " + p.y + "\n")
