-- A 64 x 64 grid updated from its neighbours through rows of rows, 2000 sweeps.
local size, g = 64, {}
for y = 0, size - 1 do
  local row = {}
  for x = 0, size - 1 do row[x + 1] = (x * 31 + y * 17) % 100 end
  g[y + 1] = row
end
for t = 1, 2000 do
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      g[y + 1][x + 1] = (g[y + 1][x + 1] + g[(y + 1) % size + 1][x + 1] + g[y + 1][(x + 1) % size + 1]) % 1000
    end
  end
end
local s = 0
for _, row in ipairs(g) do for _, v in ipairs(row) do s = s + v end end
print(s)
