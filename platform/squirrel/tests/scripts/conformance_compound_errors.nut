// Which error and which metamethod come first in a compound assignment (`+=` and the rest), as
// 2.2.4 runs it: the value first, then the target's get, the operator and the set in one step, so
// where both the value and the target fail the value's error is the one raised, and the value's
// metamethods run before the target's _get. `++` and `--` have no value: the target's get runs
// first. Tables, arrays, instances, tables with a delegate, locals holding the container, free
// variables, names and locals as targets.
function attempt(name, body) {
  try { ::print(name + ": " + body() + "\n") } catch (e) ::print(name + " caught: " + e + "\n")
}
function note(s) { ::print("  value " + s + "\n"); return s }

class Loud {
  tag = ""
  constructor(t) { tag = t }
  function _get(k) {
    ::print("  " + tag + "._get(" + k + ")\n")
    if (k == "missing") throw tag + " has no " + k
    return 10
  }
  function _set(k, v) { ::print("  " + tag + "._set(" + k + ", " + v + ")\n"); return v }
  function _add(o) { ::print("  " + tag + "._add(" + o + ")\n"); return tag + "+" + o }
  function _sub(o) { ::print("  " + tag + "._sub(" + o + ")\n"); return tag + "-" + o }
  function _mul(o) { ::print("  " + tag + "._mul(" + o + ")\n"); return tag + "*" + o }
  function _div(o) { ::print("  " + tag + "._div(" + o + ")\n"); throw "no division of " + tag }
  function _modulo(o) { ::print("  " + tag + "._modulo(" + o + ")\n"); return tag + "%" + o }
  function _tostring() { return tag }
}
local p = Loud("p"), q = Loud("q")
local t = { v = 1, w = 2, obj = Loud("obj") }, u = { w = 3 }
local a = [1, 2], b = [5, 6]
local guard = { _get = function(k) { ::print("  guard._get(" + k + ")\n"); return 100 },
                _set = function(k, v) { ::print("  guard._set(" + k + ", " + v + ")\n"); return v } }
local dt = delegate guard : { own = 1 }

local cases = [
  // tables: a missing slot
  ["table, both fail", function() : (t, u) { t.missing += u.none; return t.missing }],
  ["table, value fails", function() : (t, u) { t.v += u.none; return t.v }],
  ["table, target fails", function() : (t, u) { t.missing += u.w; return t.missing }],
  ["table, target fails after a call", function() : (t) { t.missing += note("ran"); return t.missing }],
  ["table, target fails on a local", function() : (t) { local y = 4; t.missing -= y; return t.missing }],
  ["table, both by key", function() : (t, u) { t[9] += u[7]; return 1 }],
  ["table, every operator", function() : (t, u) {
    local s = ""
    try { t.no -= u.none1 } catch (e) s += " " + e
    try { t.no *= u.none2 } catch (e) s += " " + e
    try { t.no /= u.none3 } catch (e) s += " " + e
    try { t.no %= u.none4 } catch (e) s += " " + e
    return s
  }],
  ["table, the value kept", function() : (t, u) { return (t.v += u.w * 2) + " " + t.v }],
  ["table, the operator fails", function() : (t) { t.w += {}; return t.w }],
  ["table, operator and value fail", function() : (t, u) { t.w += {} + u.none; return t.w }],
  // arrays
  ["array, both fail", function() : (a, b) { a[9] += b[7]; return 1 }],
  ["array, value fails", function() : (a, b) { a[0] -= b[7]; return a[0] }],
  ["array, target fails", function() : (a, b) { a[9] *= b[0] + 1; return 1 }],
  ["array, both fail, %=", function() : (a, b) { a[-1] %= b[2]; return 1 }],
  ["array, key of the wrong kind", function() : (a, b) { a["x"] /= b["y"]; return 1 }],
  ["array, done", function() : (a, b) { a[1] *= b[1] - 1; return a[0] + " " + a[1] }],
  // values that cannot be indexed
  ["integer, both fail", function() : (b) { local n = 5; n[1] += b[7]; return n }],
  ["string, both fail", function() : (b) { local s = "ab"; s[0] += b[7]; return s }],
  ["null, value fails", function() : (u) { local z = null; z.k += u.none; return z }],
  // instances: _get, _set and the arithmetic metamethods say when they run
  ["instance, both fail", function() : (p, q) { p.missing += q.missing; return 1 }],
  ["instance, value fails", function() : (p, q) { p.k += q.missing; return 1 }],
  ["instance, target fails", function() : (p, q) { p.missing += q.k; return 1 }],
  ["instance, both run", function() : (p, q) { p.k -= q.k + 1; return 1 }],
  ["instance, both run by key", function() : (p, q) { local key = "k"; return p[key] *= q[key] }],
  ["instance, a constant", function() : (p) { p.k += 1; return 1 }],
  // a slot holding an instance: its arithmetic metamethod after the value
  ["metamethod after the value", function() : (t, q) { t.obj += q.k; return t.obj }],
  ["metamethods of both", function() : (t, p, q) { t.obj = Loud("obj"); t.obj -= q * p.k; return t.obj }],
  ["metamethod throws", function() : (t) { t.obj = Loud("obj"); t.obj /= 2; return t.obj }],
  ["value's metamethod throws", function() : (t, p, q) { t.obj = Loud("obj"); t.obj %= (q / 2) + p.k; return t.obj }],
  ["metamethod, target missing", function() : (t, q) { t.missing += q * 3; return 1 }],
  // a table with a delegate: its _get and _set
  ["delegate, slot missing", function() : (dt, q) { dt.z += q.k; return dt.z }],
  ["delegate, value fails", function() : (dt, u) { dt.z -= u.none; return 1 }],
  ["delegate, own slot", function() : (dt, q) { dt.own *= q.k; return dt.own }],
  // a local holding the container
  ["local container, both fail", function() { local lt = { v = 1 }; lt.none += lt.missing; return 1 }],
  ["local container, value fails", function() { local lt = { v = 1 }; lt.v += lt.missing; return lt.v }],
  ["local container, target fails", function() { local lt = { v = 1 }; lt.none += 1; return 1 }],
  ["local array, both fail", function() { local la = [0]; la[3] -= la[4]; return 1 }],
  ["local instance, value fails", function() : (q) { local li = Loud("li"); li.k += q.missing; return 1 }],
  // free variables
  ["free container, both fail", function() : (u, b) { u.none += b[7]; return 1 }],
  ["free container, value fails", function() : (u, b) { u.w += b[7]; return u.w }],
  ["free variable, value fails", function() : (a, b) { a += b[7]; return 1 }],
  ["free variable, its copy", function() : (t) { local v = t; local f = function() : (v) { return v.w += 1 }; return f() + " " + t.w }],
  // names: this's slots, then the root table's
  ["name, value fails", function() : (q) { return Tally().add(q) }],
  ["name, both fail", function() : (u) { nosuch += u.none; return 1 }],
  ["name, target fails", function() { nosuch += 1; return 1 }],
  ["root slot, both fail", function() : (u) { ::nosuch -= u.none; return 1 }],
  ["root slot, target fails", function() : (u) { ::nosuch -= u.w; return 1 }],
  // locals as targets: nothing to get, the operator after the value
  ["local, value fails", function() : (u) { local l = 1; try { l += u.none } catch (e) return e + ", l " + l }],
  ["local, its metamethod", function() : (q) { local l = Loud("l"); l += q.k; return l }],
  ["local, its metamethod throws", function() : (q) { local l = Loud("l"); l /= q.k; return l }],
  // ++ and -- have no value: the target's own errors and metamethods
  ["++, slot missing", function() : (t) { t.missing++; return 1 }],
  ["--, element missing", function() : (a) { --a[9]; return 1 }],
  ["++, instance", function() : (p) { return p.k++ }],
  ["--, instance missing", function() : (p) { return --p.missing }],
  ["++, delegate", function() : (dt) { return ++dt.y }],
]
class Tally {
  n = 0
  function add(q) { n += q.missing; return n }
}
foreach (c in cases) attempt(c[0], c[1])
