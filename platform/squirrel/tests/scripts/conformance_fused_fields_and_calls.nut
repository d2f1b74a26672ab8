// Steps the engine takes in one go: `x.name = x.name op y` on tables and instances, `x op2 (c op y)`
// on three locals, a call's result stored into a local, a comparison's value kept for `||`. Each
// with the values it is made for and with every other kind, whose results and errors stay those of
// the steps one by one.
function attempt(what, f) {
  try {
    print(what + ": " + f() + "\n")
  } catch (e) {
    print(what + " caught: " + e + "\n")
  }
}
local t = {n = 1, f = 0.5, s = "a", o = null}
t.n = t.n + 3; t.n = t.n * 7; t.n = t.n - 1; t.n = t.n << 2; t.n = t.n % 5
print(t.n + "\n")
t.f = t.f + 1; t.f = t.f * 2.5; t.n = t.n + 0.25
print(t.f + " " + t.n + " " + typeof t.n + "\n")
t.s = t.s + 1; t.s = t.s + "b"
print(t.s + "\n")
local k = 6, half = 0.5
t.n = 9; t.n = t.n / k; t.n = t.n & k; t.n = t.n ^ 0xFF; t.n = t.n - half
print(t.n + "\n")
t.n = 2147483647; t.n = t.n + 1
print(t.n + "\n")
t.n = -2147483647 - 1; t.n = t.n / 2
print(t.n + "\n")
attempt("float and", function() { local t = {f = 1.5}; t.f = t.f & 1; return t.f })
attempt("divide by zero", function() { local t = {n = 1}; t.n = t.n / 0; return t.n })
attempt("null plus", function() { local t = {o = null}; t.o = t.o + 1; return t.o })
attempt("missing slot", function() { local t = {}; t.m = t.m + 1; return t.m })
// A slot only a delegate holds is read there and set there.
local upper = {d = 10}
local child = delegate upper : {}
child.d = child.d + 5
print(upper.d + " " + ("d" in child) + " " + child.rawin("d") + "\n")
// _get and _set answer for a slot a table lacks.
local store = {}
local proxy = delegate {
  _get = function(key) : (store) { ::print("get " + key + "\n"); return key in store ? store[key] : 0 }
  _set = function(key, value) : (store) { ::print("set " + key + " " + value + "\n"); store[key] <- value }
} : {}
proxy.v = proxy.v + 2
proxy.v = proxy.v * 5
print(store.v + "\n")

class Counter {
  n = 0
  f = 1.0
  static limit = 3
  function bump() { n = n + 1; return n }
}
local c = Counter()
for (local i = 0; i < 4; i++) c.n = c.n + i
c.f = c.f * 1.5; c.f = c.f - 1
print(c.n + " " + c.f + " " + c.bump() + "\n")
attempt("static member", function() : (c) { c.limit = c.limit + 1; return c.limit })
attempt("method", function() : (c) { c.bump = c.bump + 1; return c.bump })
class Watched {
  v = 1
  function _get(key) { ::print("get " + key + "\n"); return 7 }
  function _set(key, value) { ::print("set " + key + " " + value + "\n") }
}
local w = Watched()
w.v = w.v + 1
w.u = w.u + 1
print(w.v + "\n")

// x op2 (c op y) on three locals, and with a constant.
local s = 0, a = 5, b = 12, z = 0, fl = 2.5, str = "s"
for (local i = 0; i < 20; i++) for (local j = 0; j < 20; j++) s = (s + (i ^ j)) & 0xFF
print(s + "\n")
s = s - (a * b); print(s + "\n")
s = s + (a << 3) | 1; print(s + "\n")
s = (s * (b % a)) >> 1; print(s + "\n")
print((a + (b - 3)) + " " + (a - (b / 4)) + "\n")
s = a + (b * fl); print(s + " " + typeof s + "\n")
s = fl + (a * b) * 2; print(s + "\n")
s = str + (a + b); print(s + "\n")
attempt("divide inside", function() : (a, z) { local r = a + (a / z); return r })
attempt("bitwise float", function() : (a, fl) { local r = (a + (a | fl)) & 1; return r })
attempt("wrap", function() : (a) { local m = 2147483647, r = m + (a - 4); return r })

// A call's result stored into a local: script functions, natives, classes, generators.
function twice(x) { return x * 2 }
function nothing() {}
local r = 0
r = twice(21); print(r + "\n")
r = nothing(); print(r + "\n")
r = array(4, 1); print(r.len() + "\n")
r = Counter(); print(r.n + " " + (r instanceof Counter) + "\n")
function numbers() { yield 1; yield 2 }
r = numbers(); print(typeof r + " " + resume r + "\n")
local local_fn = function(p, q) { return p - q }
for (local i = 0; i < 3; i++) r = local_fn(r == null ? 0 : (typeof r == "integer" ? r : 0), i)
print(r + "\n")
attempt("call stored after an error", function() { local v = 1; try { v = twice("x", 1) } catch (e) { return v + " " + e } })
attempt("not a function", function() { local v = 1; v = v(); return v })

// A comparison's value kept: the second test of `||` and `&&`.
function either(x, y) { return x == 0 || y == 0 }
function both(x, y) { return x > 1 && y < 2.5 }
print(either(1, 0) + " " + either(1, 2) + " " + either(0, "q") + " " + either(1, null) + "\n")
print(both(2, 1) + " " + both(2, 3.5) + " " + both(2, 2.0) + " " + both(0, 0) + "\n")
attempt("compare string", function() { return both(2, "z") })
print(either(1, 0.0) + " " + either(1, -0.0) + "\n")

// A result made as the function returns.
function sum(x, y) { return x + y }
function quotient(x, y) { return x / y }
print(sum(2, 3) + " " + sum(2147483647, 1) + " " + sum(1, 0.5) + " " + sum("a", 1) + " " + quotient(7, 2) + "\n")
attempt("return divide", function() { return quotient(1, 0) })
attempt("return null", function() { return sum(null, 1) })
