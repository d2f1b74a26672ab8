// A 64 x 64 grid updated from its neighbours through rows of rows, 2000 sweeps.
local size = 64, g = []
for (local y = 0; y < size; y += 1) {
  local row = []
  for (local x = 0; x < size; x += 1) row.append((x * 31 + y * 17) % 100)
  g.append(row)
}
for (local t = 0; t < 2000; t += 1) {
  for (local y = 0; y < size; y += 1) {
    for (local x = 0; x < size; x += 1) {
      g[y][x] = (g[y][x] + g[(y + 1) % size][x] + g[y][(x + 1) % size]) % 1000
    }
  }
}
local s = 0
foreach (row in g) foreach (v in row) s += v
print(s + "\n")
