-- An array indexed by an element of another, and a while loop with compound steps, 20 million rounds.
local n, order, values = 256, {}, {}
for i = 0, n - 1 do
  order[i + 1] = (i * 7) % n
  values[i + 1] = i * 3
end
local s, i = 0, 0
while i < 20000000 do
  s = (s + values[order[(i & 255) + 1] + 1]) & 0xFFFFFF
  i = i + 1
end
print(s)
