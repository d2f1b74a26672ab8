// Loop shapes the interpreter runs in fewer steps, each also with values that leave the fast way.
local s = 0
for (local i = 0; i < 1000; i += 1) s = (s + (i & 255) * 3) % 1003
print(s + "\n")
// the loop variable turns into a float half way; the bound is a local, then a float
s = 0
for (local i = 0, n = 10; i < n; i += 1) { s += i; if (i == 4) i += 0.5 }
print(s + "\n")
for (local x = 0.5; x < 3; x += 1) print(x + " ")
print("\n")
// compound assignment to elements: arrays, tables, instances, strings keys, out of range
local a = array(8, 0)
for (local i = 0; i < 100; i += 1) a[i & 7] += i % 7
foreach (v in a) print(v + " ")
print("\n")
local t = { x = 1, y = "a" }
t.x += 2
t["y"] += "b"
print(t.x + " " + t.y + "\n")
class P { n = 1; function _get(k) { return 10; } }
local p = P()
p.n += 5
print(p.n + "\n")
local fa = [1.5, "s", null]
fa[0] += 1
fa[1] += 2
try { fa[2] += 1 } catch (e) { print(e + "\n") }
try { a[8] += 1 } catch (e) { print(e + "\n") }
try { a[-1] = 1 } catch (e) { print(e + "\n") }
print(fa[0] + " " + fa[1] + "\n")
// an element indexing another array, through tables and out of range
local order = [2, 0, 1], values = [10, 20, 30]
s = 0
for (local i = 0; i < 9; i += 1) s += values[order[i % 3]]
print(s + "\n")
local names = { a = 0 }
local byName = [100]
print(byName[names["a"]] + "\n")
try { print(values[order[1] + 5]) } catch (e) { print(e + "\n") }
local grid = [[1, 2], [3, 4]]
grid[1][0] += grid[0][1] * 10
print(grid[1][0] + "\n")
// a constant step into a local: division by zero, integers wrapping
local z = 0
try { z = (z + 1) % 0 } catch (e) { print(e + "\n") }
try { z = (z * 2 + z * 3) % 0 } catch (e) { print(e + "\n") }
try { z = (z * 2 + z * 3) / (z * 0) } catch (e) { print(e + "\n") }
local w = 2147483647
w = (w + 1) * 1
print(w + " " + z + "\n")
// a while loop whose condition compares locals and its assignment's value used
local i = 0, n = 5, last = null
while (i < n) { last = a[i] = i * 2; i += 1 }
print(last + " " + a[4] + "\n")
