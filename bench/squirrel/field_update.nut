// A table's field read and written back by name, `t.x = t.x + 3`, 10 million rounds.
local t = {x = 0, y = 1}
for (local i = 0; i < 10000000; i++) {
  t.x = t.x + 3
  if (t.x > 1000000) t.x = t.x - 1000000
}
print(t.x + " " + t.y + "\n")
