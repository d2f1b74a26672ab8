// array.sort: a comparator's number counts by its integer part, other answers are refused, and a
// comparator that contradicts itself leaves the array whole.
function show(name, a) { local s = name + ":"; foreach (v in a) s += " " + v; print(s + "\n") }
function sorted(items, cmp) { local a = clone items; a.sort(cmp); return a }
local floats = [120.5, 30.25, 300.0, 5.5, -7.75, 1000.125]
show("ascending floats", sorted(floats, function(a, b) { return a - b }))
show("descending floats", sorted(floats, function(a, b) { return b - a }))
show("scaled", sorted([300, 100, 500, 200], function(a, b) { return (a - b) / 100.0 }))
show("mixed", sorted([3, 1.5, -2, 4.25, 0], function(a, b) { return a - b }))
show("by length", sorted(["ccc", "a", "bb"], function(a, b) { return a.len() * 1.0 - b.len() }))
local plain = [2.5, 1, -1.5, 3]
plain.sort()
show("default", plain)
foreach (answer in [true, null, "1", [], {}]) {
  try {
    sorted([2, 1, 3], function(a, b) : (answer) { return answer })
    print(typeof answer + ": sorted\n")
  } catch (e) {
    print(typeof answer + ": " + e + "\n")
  }
}
try { sorted([2, 1], function(a, b) { throw "from comparator" }) } catch (e) { print(e + "\n") }

// Answers that contradict each other: any order, nothing lost or read outside the array.
::seed <- 12345
function random() { ::seed = (::seed * 1103515245 + 12345) & 0x7fffffff; return ::seed }
local kept = 0
for (local round = 0; round < 40; round++) {
  local a = []
  for (local i = 0; i < 100; i++) a.append(i)
  try { a.sort(function(x, y) { return random() % 3 - 1 }) } catch (e) {}
  local sum = 0
  foreach (v in a) sum += v
  if (a.len() == 100 && sum == 4950) kept++
}
print("arrays kept whole: " + kept + "\n")
