-- Walks over a table of named slots: the pairs step over a table.
local t = {}
for i = 0, 999 do t["k" .. i] = i end
local sum = 0
for round = 0, 3999 do
  for k, v in pairs(t) do sum = (sum + v) & 0xFFFFFF end
end
print(sum)
