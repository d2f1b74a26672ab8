// Tables with delegates: default methods stay, assignment reaches a delegate's slot, cycles are
// refused, `in` and rawin look at slots only, rawdelete of a missing key gives null.
local t = delegate { x = 1 } : { a = 1 }
print(t.len() + " " + t.x + "\n")
local g = delegate { _get = function(k) { return "got " + k } } : { a = 1 }
print(g.len() + " " + g.zz + "\n")
local own = delegate { len = function() { return 99 } } : { a = 1 }
print(own.len() + "\n")
local d = { k = 1 }
local child = delegate d : {}
child.k = 5
print(child.k + " " + d.k + " " + child.rawin("k") + " " + ("k" in child) + "\n")
local s = delegate { _set = function(k, v) { print("set " + k + "\n") } } : {}
s.zz <- 1
s.yy = 2
local a = {}
local b = delegate a : {}
try {
  delegate b : a
  print("accepted\n")
} catch (e) print(e + "\n")
print(("len" in {}) + " " + ("q" in g) + " " + ("a" in g) + "\n")
class C { function _get(k) { return "cg" + k } }
print(C().foo + " " + ("foo" in C()) + "\n")
local r = { a = 1, b = 2 }
print(r.rawdelete("a") + " " + r.len() + " " + (r.rawdelete("nothing") == null) + "\n")
// Two tables without _cmp are ordered, one way or the other (which way, only their addresses say).
local p = {}, q = {}
print(((p < q) != (q < p)) + " " + ((p < q) == (q > p)) + "\n")
