-- A table's field read and written back by name, `t.x = t.x + 3`, 10 million rounds.
local t = {x = 0, y = 1}
for i = 0, 9999999 do
  t.x = t.x + 3
  if t.x > 1000000 then t.x = t.x - 1000000 end
end
print(t.x .. " " .. t.y)
