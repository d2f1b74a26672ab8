// A slot made, read and removed again on a small table, 5 million rounds.
local t = {a = 1, b = 2}, s = 0
for (local i = 0; i < 5000000; i++) {
  t.x <- i & 0xFF
  s += t.x
  delete t.x
}
print(s + " " + t.len() + "\n")
