// Each fused run with the values it was made for and with values that take the plain way.
function show(label, v) { print(label + ": " + v + "\n") }
// local op local/constant, with a second constant operator and a store
local a = 7, b = 3, f = 2.5, s = "s", r = 0
show("ll", a - b)
show("lk", a * 3)
show("lf", a * 1.5)
show("fl", f * a)
show("fk", f + 1)
show("ff", f * 0.5)
r = a + b
show("store", r)
r = f * 2
show("float store", r)
r = (a & 5) * 3
show("chain store", r)
show("chain", (a | 8) % 5)
show("float chain", (f * 2) % 3)
show("string", s + a)
show("string chain", (s + 1) + 2)
r = s + b
show("string store", r)
try { r = a / (b - 3) } catch (e) { show("zero", e) }
try { r = (a + 1) % 0 } catch (e) { show("zero chain", e) }
local big = 2147483647
show("wraps", big + 1)
r = big * 2
show("wraps store", r)
// (expression) op constant, (expression) op local, two values then a store
show("ek", (a + b) * 2)
show("ekf", (a + b) * 0.5)
show("efk", (f + f) - 1)
show("el", (a * 2) - b)
show("elf", (a * 2) - f)
r = (a + b) % 4
show("ek store", r)
r = a * b + 1
show("two store", r)
r = f * f
show("two float store", r)
r = (a * b) & 0xFF
show("two chain store", r)
show("two chain", (a * b) >> 1)
try { r = (a - 7) / (b - 3) } catch (e) { show("two zero", e) }
show("meta", ({ _add = 1 }.len() + 1) * 2)
// comparisons as conditions and as values, on integers, floats, strings and nulls
local n = null
foreach (x in [0, 1, 2.5, "a", 3]) {
  if (x == 0) print("zero ")
  if (typeof x != "string" && x < 3) print("small ")
  if (typeof x != "string" && x > 1.5) print("big ")
  if (x != a) print("ne ")
  print((x == 0 || b == 0) + " " + (x == 1 && b == 3) + " " + (x == "a") + "\n")
}
if (n == null) print("null\n")
if (f < a) print("float below\n")
if (a > f) print("int above\n")
if ((a + 1) > 7.5) print("sum above\n")
if ((f * 2) < 6) print("product below\n")
if ((a + b) == 10) print("sum ten\n")
if ("x" + a == "x7") print("strings\n")
try { if ({} < 1) print("never") } catch (e) { show("order", e) }
// loops whose test changes type or whose bound is a float
local count = 0
for (local i = 0; i < 5; i++) { count += i; if (i == 2) i = 2.5 }
show("loop", count)
for (local i = 0, m = 3.5; i < m; i += 1) count += 1
show("float bound", count)
local w = 10
while (w > 0) w -= 3
show("while", w)
local dw = 0
do { dw += 2 } while (dw < 7)
show("do", dw)
// compound assignment to elements and members, as statement and as value
local arr = [1, 2.5, "x", 4], t = { n = 1, s = "a" }
arr[0] += 2
arr[1] += 2
arr[2] += 2
arr[3] -= a
t.n *= 5
t.s += b
local v = (arr[0] += 10)
show("compound", arr[0] + " " + arr[1] + " " + arr[2] + " " + arr[3] + " " + t.n + " " + t.s + " " + v)
class K { c = 1; static z = 9; function _add(o) { return "K+" + o } }
local k = K()
k.c += 4
show("member", k.c)
try { arr[9] += 1 } catch (e) { show("range", e) }
// element reads by locals and through another array
local order = [2, 0, 1], grid = [[1, 2], [3, 4]], names = { p = 0 }
show("nested", arr[order[1]] + " " + grid[1][0] + " " + grid[order[2]][1] + " " + [5][names.p])
try { show("bad", order[order[0] + 5]) } catch (e) { show("bad nested", e) }
try { show("bad local", grid[a]) } catch (e) { show("bad local", e) }
// names, setters and calls as statements
g_count <- 0
function bump() { g_count = g_count + 1; return g_count }
bump()
bump()
print.call(this, "native statement\n")
K()
show("calls", g_count)
class Holder {
  value = 0
  function set(x) { value = x; return this }
  function total() { return value + bump() }
}
local h = Holder()
h.set(5)
show("method", h.total())
t.added <- 3
t.n = 2
show("slots", t.added + t.n)
function gen(limit) { for (local i = 0; i < limit; i++) yield i * i }
local g = gen(4)
resume g
show("resume", resume g)
foreach (x in gen(3)) print(x + " ")
print("\n")
local th = newthread(function(x) { suspend(x + 1); suspend(x + 2); return x + 3 })
show("suspend", th.call(1) + " " + th.wakeup() + " " + th.wakeup())
// a ternary's join and a loop's end land inside what could have been one run
local sel = 0
for (local i = 0; i < 4; i++) sel = sel + (i % 2 ? 10 : 1)
show("join", sel)
// where a run stands in the code: line events, a metamethod's caller and the errors inside a run
setdebughook(function(ev, src, line, name) {
  if (name == "traced" && ev == 0x6c && line > 2) print(ev.tochar() + line + " ")  // line events
})
enabledebuginfo(true)
compilestring(@"
  function traced(n) {
    local s = 0
    for (local i = 0;
         i < n;
         i++)
      s = s +
        i
    return s
  }", "traced")()
enabledebuginfo(false)
traced(2)
setdebughook(null)
print("\n")
function callerLine() { return getstackinfos(2).line }
local probe = delegate {
  _get = function(k) { return ::callerLine() }
  _add = function(o) { return ::callerLine() }
} : {}
function lines(p) {
  local a = p.x
  local i = 0
  local b = p[i]
  local c = p +
    1
  return a + " " + b + " " + c
}
show("lines", lines(probe))
function failsAt(x, y) {
  local r = x * 2
  r = (r + y) %
    (x - x)
  return r
}
try { failsAt(1, 2) } catch (e) { show("caught", e) }
function locals(q) {
  local before = q + 1
  local after = getstackinfos(1).locals
  return after.before + after.q
}
show("locals", locals(4))
// a float local through a run with a second constant operator, kept and stored
r = (f * 3) - 1
show("float chain store", r)
show("float chain divides", (f + 0.5) / 4)
try { show("float chain bitwise", (f * 2) & 1) } catch (e) { show("float chain bitwise", e) }
