// A function given a metamethod's name in a class is kept for dispatch only: it is no member of
// the class or its instances (not found by `in`, rawin, reading, foreach or attributes), and a
// subclass calling the base's one falls back as if there were none. Other values under those
// names, and other names starting with "_", are ordinary members.
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
local names = ["_add", "_sub", "_mul", "_div", "_modulo", "_unm", "_set", "_get", "_typeof", "_nexti",
  "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"]
local Every = class {}
foreach (name in names) Every[name] <- function(...) { return null }
Every._other <- function() { return "other" }
Every.plain <- function() { return "plain" }
Every._field <- 7
local listed = []
foreach (name in names) {
  if (name in Every || Every.rawin(name)) listed.append(name)
  try { Every[name]; listed.append("read " + name) } catch (e) {}
}
print("members among the metamethods: " + listed.len() + "\n")
local members = []
foreach (k, v in Every) members.append(k)
members.sort()
foreach (k in members) print("member " + k + "\n")
print(("_other" in Every) + " " + Every._other() + " " + Every._field + "\n")

class A {
  c = 5
  </ kind = "text" /> function _tostring() { return c + "c" }
  function _add(o) { return "A add" }
  function _unm() { return "A unm" }
  function _typeof() { return "A" }
  function _call(self, x) { return "A call " + x }
  function _cmp(o) { return 0 }
}
class B extends A { function _tostring() { return "B " + A._tostring() } }
class C extends A { function _add(o) { return "C add" } }
print(("_tostring" in A) + " " + ("_tostring" in B) + " " + ("_tostring" in A()) + " " + A.rawin("_add") + "\n")
attempt("A._tostring()", function() { return A._tostring() })
attempt("typeof A._add", function() { return typeof A._add })
attempt("instance _tostring()", function() { return A()._tostring() })
attempt("attributes", function() { return A.getattributes("_tostring") })
attempt("set attributes", function() { return A.setattributes("_add", {}) })
attempt("dispatch", function() {
  local a = A()
  return a.tostring() + " " + (a + 1) + " " + (-a) + " " + typeof a + " " + a(2) + " " + (a <= A())
})
attempt("B falls back", function() { return B().tostring().slice(0, 10) })
attempt("inherited", function() { local b = B(); return (b + 1) + " " + (-b) + " " + typeof b })
attempt("overridden", function() { return (C() + 1) + " " + C().tostring() })

// Only functions are metamethods; a field keeps its place when a function of that name follows.
class Valued { _tostring = "field"; _add = 3 }
attempt("values", function() { return Valued._tostring + " " + Valued._add + " " + Valued().tostring().slice(0, 9) })
attempt("value add", function() { return Valued() + 1 })
class OverField extends Valued { function _tostring() { return "over" } }
attempt("function over field", function() { return typeof OverField._tostring + " " + OverField().tostring().slice(0, 9) })
class Assigned { _tostring = function() { return "assigned" } }
attempt("function as field", function() { return Assigned().tostring() + " " + ("_tostring" in Assigned) })
