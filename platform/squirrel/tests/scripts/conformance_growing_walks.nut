// A walk over a table that gains a slot at every visit ends, and visits every slot it began with.
function walk(t, grow) {
  local start = [], n = 0
  foreach (k, v in t) start.push(k)
  local seen = {}
  foreach (k, v in t) { n++; seen[k] <- true; if (grow) t["n" + n] <- n }
  local missed = 0
  foreach (k in start) if (!(k in seen)) missed++
  return "ended, missed " + missed + ", grew " + (t.len() > start.len())
}
print(walk({a = 1, b = 2, c = 3}, true) + "\n")
print(walk({a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7}, true) + "\n")
print(walk({}, true) + "\n")
print(walk({x = 1}, false) + "\n")
local big = {}
for (local i = 0; i < 100; i++) big["k" + i] <- i
print(walk(big, true) + "\n")
// A walk whose local moves to another table goes on there.
local a = {p = 1}, b = {q = 1, r = 2, s = 3}, n = 0
foreach (k, v in a) { n++; a = b }
print("moved " + n + "\n")
