// 3 million rounds on a table's slots, by constant keys and by string keys picked from an array.
local t = {hp = 0, mp = 0, sp = 0, ap = 0, lv = 3, xp = 0}
local keys = ["hp", "mp", "sp", "ap"]
for (local i = 0; i < 3000000; i++) {
  t.hp = (t.hp + i) & 0xFFFF
  local k = keys[i & 3]
  t[k] = (t[k] + t.lv) & 0xFFFF
  t.xp += 1
}
print(t.hp + " " + t.mp + " " + t.sp + " " + t.ap + " " + t.xp + "\n")
