// array.sort with comparators answering fractions of both signs, floats and integers mixed, and
// comparators that throw.
function show(name, a) { local s = name + ":"; foreach (v in a) s += " " + v; print(s + "\n") }
function sorted(items, cmp) { local a = clone items; a.sort(cmp); return a }
show("halves", sorted([3, 1, 2], function(a, b) { return (a - b) * 0.5 }))
show("tenths", sorted([3, 1, 2], function(a, b) { return (a - b) * 0.1 }))
show("float differences", sorted([0.3, 0.1, 0.2, 0.25], function(a, b) { return a - b }))
show("negative halves first", sorted([5, 3, 1, 4, 2], function(a, b) { return a < b ? -0.5 : (a > b ? 1 : 0.0) }))
show("integer or float", sorted([5, 3, 1, 4, 2], function(a, b) { return a < b ? -1.0 : (a > b ? 1 : 0) }))
show("large floats", sorted([3, 1, 2], function(a, b) { return (a - b) * 10000000000.0 }))
show("descending by two", sorted([3, 1, 2, 6], function(a, b) { return (b - a) * 1.5 }))
foreach (thrown in [5, null, [1], {}, 1.5]) {
  try { sorted([2, 1], function(a, b) : (thrown) { throw thrown }) } catch (e) print(typeof e + " " + e + "\n")
}
try { sorted([2, 1], function(a, b) { throw "from the comparator" }) } catch (e) print(e + "\n")
try { sorted([2, 1], function(a, b) { return a.nope }) } catch (e) print(e + "\n")
try { sorted([2, 1], function(a) { return 0 }) } catch (e) print(e + "\n")
