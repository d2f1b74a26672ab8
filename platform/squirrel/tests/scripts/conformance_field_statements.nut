// A local's named slot made, set or removed by a statement whose value is an operation on locals
// (`t.x <- i & 0xFF`, `t.n = a + b`, `delete t.x`), run again and again on every kind of container:
// tables with and without delegates (_newslot, _set, _delslot), classes, instances, the root table
// through `this`, and values that are no container, with values that are no integers and
// operations that fail.
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
function churn(t, rounds) {
  local s = 0, two = 2
  for (local i = 0; i < rounds; i++) {
    t.x <- i & 0xFF
    t.n = i + two
    s += t.x + t.n
    delete t.x
  }
  return s + " " + ("x" in t) + " " + t.n
}
function pairs(t) {
  local keys = []
  foreach (k, v in t) keys.append(k + "=" + v)
  keys.sort()
  local text = ""
  foreach (k in keys) text += k + " "
  return text
}

local plain = {n = 0}
attempt("table", function() : (plain) { return churn(plain, 300) })
attempt("table after", function() : (plain) { return pairs(plain) })
attempt("no slot n", function() { return churn({}, 3) })

::log <- ""
local hooked = delegate {
  _newslot = function(k, v) { ::log += "new " + k + "=" + v + " "; rawset(k, v * 10) }
  _set = function(k, v) { ::log += "set " + k + " "; throw "no slot " + k }
  _delslot = function(k) { ::log += "del " + k + " "; return rawdelete(k) }
} : {n = 0}
attempt("delegated", function() : (hooked) { return churn(hooked, 3) })
print(::log + "\n")
::log = ""
local passive = delegate {} : {n = 5}
attempt("empty delegate", function() : (passive) { return churn(passive, 4) })

class Counter {
  x = null
  n = 0
  static function make() { return Counter() }
}
attempt("instance", function() { return churn(Counter(), 3) })
attempt("class", function() { return churn(Counter, 3) })
local obj = Counter()
attempt("instance delete", function() : (obj) { delete obj.n; return obj.n })
attempt("instance set", function() { local c = Counter(), i = 4; c.n = i * 3; return c.n })
attempt("class delete", function() { local c = Counter; delete c.n; return Counter().n })
attempt("class set", function() { local c = Counter, v = 3; c.n = v * 2; return Counter().n })

// The statements in a method, on `this` (the root table, which holds no n), and on a table `this`.
::n <- 1
function onThis(a) {
  this.x <- a & 3
  this.n = a + 1
  local r = this.x + this.n
  delete this.x
  return r + " " + ("x" in this)
}
attempt("root this", function() { return onThis(6) })
attempt("table this", function() { return onThis.call({n = 0}, 9) })
attempt("root n", function() { return ::n })

attempt("null container", function() { local t = null, i = 1; t.x <- i + 1 })
attempt("integer container", function() { local t = 3, i = 1; t.x <- i + 1 })
attempt("array container", function() { local t = [1], i = 1; t.x <- i + 1 })
attempt("string container", function() { local t = "s", i = 1; t.n = i + 1 })
attempt("delete from null", function() { local t = null; delete t.x })
attempt("delete from array", function() { local t = [1]; delete t.x })
attempt("delete missing", function() { local t = {}; delete t.x })

// Values the integer path does not make: floats, strings, failures, metamethods.
attempt("float value", function() { local t = {}, f = 1.5; t.x <- f * 2; return t.x })
attempt("float constant", function() { local t = {}, i = 3; t.x <- i * 1.5; return t.x })
attempt("string value", function() { local t = {}, s = "a"; t.x <- s + 1; return t.x })
attempt("divided by zero", function() { local t = {x = 7}, i = 4, z = 0; t.x = i / z; return t.x })
attempt("modulo by zero", function() { local t = {}, i = 4, z = 0; t.x <- i % z; return "x" in t })
attempt("null operand", function() { local t = {}, i = null; t.x <- i + 1; return "x" in t })
attempt("wrapped", function() { local t = {}, i = 0x7FFFFFFF; t.x <- i + 1; return t.x })
attempt("shifted", function() { local t = {}, i = -8; t.x <- i >> 1; t.y <- i >>> 28; return t.x + " " + t.y })
local addable = delegate { _add = function(o) { return "added " + o } } : {}
attempt("_add value", function() : (addable) { local t = {}, i = 2; t.x <- addable + i; return t.x })

// A deleted slot's value goes: a weak reference to it is left without it.
attempt("value released", function() {
  local t = {}, i = 1
  t.x <- {}
  local w = t.x.weakref()
  delete t.x
  return typeof w.ref()
})
// The same statements, the container a local the value itself changes.
attempt("value changes the container", function() {
  local a = {}, b = {}, t = a, i = 4
  t.x <- (t = b, i + 1)
  return ("x" in a) + " " + b.x
})
// A local changed by another local's named slot (`s += t.x`): numbers of either kind, strings,
// slots found through delegates, _get, instances and classes, and slots that are missing.
function accumulate(t) {
  local s = 0, d = 100
  for (local i = 0; i < 3; i++) {
    s += t.x
    d = d - t.x
  }
  return s + " " + d
}
class Point {
  x = 2.5
  static y = 1
}
attempt("integer slot", function() { return accumulate({x = 7}) })
attempt("float slot", function() { return accumulate({x = 0.25}) })
attempt("string slot", function() { return accumulate({x = "z"}) })
attempt("missing slot", function() { return accumulate({}) })
attempt("delegate's slot", function() { return accumulate(delegate {x = 3} : {}) })
attempt("_get slot", function() { return accumulate(delegate { _get = function(k) { return k.len() * 4 } } : {}) })
attempt("instance field", function() { return accumulate(Point()) })
attempt("class member", function() { return accumulate(Point) })
attempt("null container", function() { return accumulate(null) })
attempt("float local", function() { local s = 1.5, t = {x = 2}; s *= t.x; s = s / t.x; return s })
attempt("divided by a zero slot", function() { local s = 1, t = {x = 0}; s = s / t.x; return s })
attempt("float divided by a zero slot", function() { local s = 1.0, t = {x = 0}; s = s / t.x; return s })
