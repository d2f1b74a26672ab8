// An array indexed by an element of another, and a while loop with compound steps, 20 million rounds.
local n = 256, order = [], values = []
for (local i = 0; i < n; i += 1) {
  order.append((i * 7) % n)
  values.append(i * 3)
}
local s = 0, i = 0
while (i < 20000000) {
  s = (s + values[order[i & 255]]) & 0xFFFFFF
  i += 1
}
print(s + "\n")
