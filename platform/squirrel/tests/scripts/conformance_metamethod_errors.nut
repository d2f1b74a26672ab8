// Errors inside metamethods: a failing _set means "no such slot", a failing _cmp leaves the values
// ordered as without one, _typeof and _tostring fall back to the value's own type and text, a
// failing _cloned leaves the copy as it is, and a table whose _newslot or _delslot fails takes or
// deletes the slot itself.
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
foreach (thrown in [null, "mine", 5, [1]]) {
  local setter = function(k, v) : (thrown) { throw thrown }
  local P = class { _set = setter }
  local t = delegate { _set = setter } : {}
  attempt("instance set " + typeof thrown, function() : (P) { P().zz = 1; return "set" })
  attempt("table set " + typeof thrown, function() : (t) { t.zz = 1; return "set" })
  attempt("table index set " + typeof thrown, function() : (t) { t["q"] = 1; return "set" })
  attempt("table compound " + typeof thrown, function() : (t) { t.zz += 1; return "set" })
  attempt("table increment " + typeof thrown, function() : (t) { t.zz++; return "set" })
}
class Quiet { function _set(k, v) { return null } }
attempt("returning _set", function() { local q = Quiet(); q.a = 1; return "set" })

class Failing {
  id = 0
  constructor(n) { id = n }
  function _cmp(o) { if (id == 9) return 1; throw "cmp fails" }
  function _cloned(o) { id = 5; throw "cloned fails" }
  function _typeof() { throw "typeof fails" }
  function _tostring() { throw "tostring fails" }
}
local a = Failing(1), b = Failing(2)
attempt("lt and gt agree", function() : (a, b) { return (a < b) == (b > a) && (a <= b) == (b >= a) })
attempt("one way only", function() : (a, b) { return (a < b) != (b < a) })
attempt("working _cmp", function() : (a) { return Failing(9) > a })
attempt("against a number", function() : (a) { return a < 5 })
attempt("typeof", function() : (a) { return typeof a })
attempt("clone", function() : (a) { local c = clone a; return typeof c + " " + c.id })
attempt("tostring", function() : (a) { return a.tostring().slice(0, 9) })
attempt("concatenation", function() : (a) { return ("" + a).slice(0, 9) })
class Sleepy { function _tostring() { suspend("x"); return "never" } }
attempt("suspending _tostring", function() { return Sleepy().tostring().slice(0, 9) })
local worker = newthread(function() { return ("" + Sleepy()).slice(0, 9) })
attempt("suspending _tostring in a thread", function() : (worker) { return worker.call() })
class NotText { function _tostring() { return 5 } }
attempt("_tostring not a string", function() { return NotText().tostring().slice(0, 9) })
class NumberType { function _typeof() { return 5 } }
attempt("_typeof a number", function() { return typeof NumberType() })
class TextCmp { function _cmp(o) { return "x" } }
attempt("_cmp a string", function() { return TextCmp() < TextCmp() })
class NullCmp { function _cmp(o) { throw null } }
attempt("_cmp throws null", function() { local x = NullCmp(), y = NullCmp(); return (x < y) != (y < x) })
// Whatever a _cmp throws is dropped unseen: two values then order by identity, as they would
// without one (which of two comes first depends on where they live, so only the agreement shows).
foreach (thrown in [null, "mine", 5]) {
  local E = class { _cmp = function(o) : (thrown) { throw thrown } }
  local ordering = { _cmp = function(o) : (thrown) { throw thrown } }
  foreach (kind, pair in { instances = [E(), E()], tables = [(delegate ordering : {}), (delegate ordering : {})] }) {
    attempt("_cmp throws " + typeof thrown + " on " + kind, function() : (pair) {
      local x = pair[0], y = pair[1]
      return ((x < y) != (y < x)) + " " + ((x < y) == (x <= y)) + " " + ((x > y) == (y < x)) + " " + (x < x) + " " + (x <= x) + " " + (x >= x)
    })
    attempt("_cmp throws " + typeof thrown + " in a condition on " + kind, function() : (pair) {
      local x = pair[0], y = pair[1]
      if (x < y) return (x < y) == true
      return (x < y) == false
    })
  }
  attempt("_cmp throws " + typeof thrown + " in sort", function() : (E) { local a = [E(), E(), E()]; a.sort(); return a.len() })
}
local tableType = delegate { function _typeof() { throw "t" } } : {}
attempt("table _typeof", function() : (tableType) { return typeof tableType })
local tableClone = delegate { function _cloned(o) { throw "t" } } : { v = 3 }
attempt("table _cloned", function() : (tableClone) { local c = clone tableClone; return typeof c + " " + c.v })
local tableText = delegate { function _tostring() { throw "t" } } : {}
attempt("table _tostring", function() : (tableText) { return ("" + tableText).slice(0, 6) })
local refusing = delegate {
  function _newslot(k, v) { print("_newslot " + k + "\n"); throw "no" }
  function _delslot(k) { print("_delslot " + k + "\n"); throw "no" }
} : { kept = 1 }
attempt("table _newslot", function() : (refusing) { refusing.added <- 2; return refusing.added })
attempt("table _delslot", function() : (refusing) { return (delete refusing.kept) + " " + ("kept" in refusing) })
attempt("table _delslot missing", function() : (refusing) { delete refusing.never; return "deleted" })
