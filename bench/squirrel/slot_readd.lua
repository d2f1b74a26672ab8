-- A slot made, read and removed again on a small table, 5 million rounds.
local t, s = {a = 1, b = 2}, 0
for i = 0, 4999999 do
  t.x = i & 0xFF
  s = s + t.x
  t.x = nil
end
local n = 0
for _ in pairs(t) do n = n + 1 end
print(s .. " " .. n)
