-- 3 million rounds on a table's slots, by constant keys and by string keys picked from an array.
local t = {hp = 0, mp = 0, sp = 0, ap = 0, lv = 3, xp = 0}
local keys = {"hp", "mp", "sp", "ap"}
for i = 0, 2999999 do
  t.hp = (t.hp + i) & 0xFFFF
  local k = keys[(i & 3) + 1]
  t[k] = (t[k] + t.lv) & 0xFFFF
  t.xp = t.xp + 1
end
print(t.hp .. " " .. t.mp .. " " .. t.sp .. " " .. t.ap .. " " .. t.xp)
