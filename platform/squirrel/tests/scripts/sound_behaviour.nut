// Where this engine's answer is kept over the reference interpreter's: each answer below is the
// sound one (the reference reads outside a string, never ends, reads a Shift-JIS character as an
// escape, answers a failed call with null, sorts in quadratic time, or drops a store it answers as
// done).
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
// A start before the beginning is out of range, never text from before the string.
attempt("string slice -5", function() { return "abc".slice(-5) })
attempt("array slice -5", function() { return [1, 2].slice(-5).len() })
attempt("string slice -3", function() { return "abc".slice(-3) })
// Unbounded recursion ends in an error the script can catch.
function forever(n) { return 1 + forever(n + 1) }
attempt("recursion", function() { return forever(0) })
// Floats order as IEEE 754 has them (the reference calls two floats equal only when their bits
// match): no ordering holds with a NaN, on either side, in a condition or as a value; -0.0 and
// 0.0 are equal, and sort() keeps them, and a NaN, where they stand among equals. `==` is the
// reference's: a NaN equals itself, -0.0 is not 0.0.
local inf = 3.0e38 * 10.0
local nan = inf - inf
attempt("nan order", function() : (nan) { return (nan < 1) + " " + (nan > 1) + " " + (nan <= 1) + " " + (nan >= 1) + " " + (nan == nan) })
attempt("nan sort", function() : (nan) { local a = [3, nan, 1, 2]; a.sort(); local s = ""; foreach (v in a) s += (v == v && v != nan ? v : "n") + " "; return s })
attempt("nan on the right", function() : (nan) { return (1 < nan) + " " + (1 > nan) + " " + (1 <= nan) + " " + (1 >= nan) + " " + (nan <= nan) })
attempt("nan in conditions", function() : (nan) {
  local s = "", one = 1.0
  if (nan < one) s += "lt "
  if (nan <= one) s += "le "
  if (nan > one) s += "gt "
  if (nan >= one) s += "ge "
  if (nan <= 1) s += "le1 "
  if (nan >= 1.0) s += "ge1 "
  if (nan + 0 >= 1) s += "sum "
  for (local i = 0; i < 3; i++) if (nan >= i || i <= nan) s += i
  return s + "."
})
attempt("zero order", function() { local z = 0.0, n = -0.0; return (n <= z) + " " + (n >= z) + " " + (n < z) + " " + (z > n) + " " + (n == z) + " " + (n >= 0) })
attempt("zeros in conditions", function() {
  local z = 0.0, n = -0.0, s = ""
  if (n < z) s += "lt "
  if (n <= z) s += "le "
  if (z <= n) s += "ge "
  if (n <= 0.0) s += "k "
  return s + "."
})
// A local used as a case label keeps its value (the reference stores the case's == result in it).
attempt("case label local", function() {
  local x = 3, y = 1, s = ""
  foreach (v in [1, 3]) switch (v) { case x: s += "x"; break; case y: s += "y"; break; default: s += "-" }
  return s + " " + x + " " + y
})
attempt("zeros sort", function() { local a = [0.0, -0.0, 0.0, 1.0, -0.0, -1.0]; a.sort(); local s = ""; foreach (v in a) s += v + " "; return s })
// A Shift-JIS character whose second byte is 0x5C is text inside a string literal, not an escape.
attempt("Shift-JIS 0x5C", function() {
  local s = compilestring("return \"\x83\x5c\"")()
  local t = compilestring("return \"\x83\x5cn\"")()
  return s.len() + " " + s[1] + " " + t.len() + " " + t[2]
})
// `call` on a suspended thread is refused by name.
attempt("call on a suspended thread", function() {
  local co = newthread(function() { suspend(1); return 2 })
  co.call()
  return co.call()
})
// A dead block local's value lives until its slot is used again or the function returns.
local held = null
{ local t = {}; held = t.weakref() }
print("after the block: " + typeof held.ref() + "\n")
function scoped() { local w = null; { local t = {}; w = t.weakref() } return w }
print("after the function: " + typeof scoped().ref() + "\n")
// sort() without a comparator always takes the default order.
function byDefault(a) { a.sort(); local s = ""; foreach (v in a) s += v; return s }
local descending = function(a, b) { return b - a }
attempt("sort()", function() : (descending) { local q = descending; return byDefault([1, 3, 2]) + " " + byDefault(["b", "c", "a"]) })
// Sorting sorted, reversed or equal items takes n log n comparisons.
foreach (name, fill in { sorted = function(i) { return i }, reversed = function(i) { return -i }, equal = function(i) { return 0 } }) {
  local a = [], calls = [0]
  for (local i = 0; i < 2000; i++) a.append(fill(i))
  a.sort(function(x, y) : (calls) { calls[0]++; return x < y ? -1 : (x > y ? 1 : 0) })
  print(name + " in n log n: " + (calls[0] <= 2000 * 11) + "\n")
}
// A comparator's fraction counts by its sign, so fractions sort as whole numbers do.
function show(a) { local s = ""; foreach (v in a) s += " " + v; return s }
attempt("fractions", function() { local a = [5, 3, 1, 4, 2]; a.sort(function(x, y) { return (x - y) * 0.001 }); return show(a) })
attempt("halves", function() { local a = [2.5, 0.5, 1.5, 1.0]; a.sort(function(x, y) { return (x - y) * 0.5 }); return show(a) })
attempt("descending tenths", function() { local a = [3, 1, 2]; a.sort(function(x, y) { return (y - x) * 0.1 }); return show(a) })
attempt("integer or half", function() { local a = [5, 3, 1, 4, 2]; a.sort(function(x, y) { return x < y ? -1 : (x > y ? 0.5 : 0) }); return show(a) })
attempt("always -0.0", function() { local a = [3, 1, 2]; a.sort(function(x, y) { return -0.0 }); return show(a) })
// An assignment that stores nothing fails: a compound assignment or increment of a slot only `_get`
// answers for, of a class's static member or of a string's character, and a null key on a table
// (the reference drops each store and answers as if done).
local reader = delegate { _get = function(k) { return k + "?" } } : {}
attempt("compound through _get", function() : (reader) { reader.hp += 2; return reader.hp })
attempt("increment through _get", function() : (reader) { reader.hp++; return reader.hp })
attempt("compound of a call through _get", function() : (reader) { reader.hp += reader.len(); return reader.hp })
class Limits { static cap = 1 }
attempt("increment of a static", function() { Limits.cap++; return Limits.cap })
attempt("compound of a static", function() { Limits.cap -= 1; return Limits.cap })
attempt("compound of a character", function() { local s = "abc"; s[0] += 1; return s })
attempt("increment of a character", function() { local s = "abc"; s[0]--; return s })
attempt("null key", function() { local t = {}; return (t[null] = 5) + 1 })
attempt("null key with delegate", function() : (reader) { return (reader[null] = 5) + 1 })
// A walk over a table visits the slots it held when it began, in creation order, and ends
// however many its body adds (the reference never ends when each visit adds to the table it
// walks in a nested walk); one that removes each slot it visits still visits every slot.
attempt("growing walk", function() {
  local t = {a = 1, b = 2, c = 3}, n = 0, s = ""
  foreach (k, v in t) { n++; s += k; t["n" + n] <- n }
  return s + " " + n + " " + t.len()
})
attempt("nested growing walks", function() {
  local u = {x = 1, y = 2}, n = 0
  foreach (k, v in u) foreach (k2, v2 in u) { n++; u[k + k2 + n] <- 0 }
  return n + " " + u.len()
})
attempt("walk moved to a growing table", function() {
  local a = {p = 1}, b = {q = 1, r = 2, s = 3}, n = 0, s = ""
  foreach (k, v in a) { n++; s += k; a = b; b["t" + n] <- n }
  return s + " " + n + " " + b.len()
})
attempt("again after a grown walk", function() {
  local t = {a = 1}, s = ""
  for (local round = 0; round < 2; round++) foreach (k, v in t) { s += k; t[k + round] <- 0 }
  return s + " " + t.len()
})
attempt("removing walk", function() {
  local d = {}, n = 0
  for (local j = 0; j < 1000; j++) d[j] <- j
  foreach (k, v in d) { n++; delete d[k] }
  return n + " " + d.len()
})
attempt("removing and adding walk", function() {
  local d = {}, s = ""
  for (local j = 0; j < 6; j++) d[j] <- j
  foreach (k, v in d) { s += k; delete d[k]; d["x" + k] <- 0 }
  return s + " " + d.len()
})
class Grown { a = 1; b = 2 }
attempt("class walk adding members", function() {
  local n = 0
  foreach (k, v in Grown) { n++; Grown["m" + n] <- n }
  return n
})
// sort() is stable: equal items keep their order, with fewer comparisons than the reference's
// quicksort, which swaps equal items.
attempt("stable sort", function() {
  local c = {n = 0}, a = [], s = ""
  foreach (i, k in [3, 1, 2, 1, 3, 2, 1, 2]) a.push({k = k, i = i})
  a.sort(function(x, y) : (c) { c.n++; return x.k < y.k ? -1 : x.k > y.k ? 1 : 0 })
  foreach (r in a) s += r.k + "" + r.i + " "
  return s + "calls " + c.n
})
