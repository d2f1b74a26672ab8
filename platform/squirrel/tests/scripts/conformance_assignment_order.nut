// The order an assignment runs in, as 2.2.4 runs it: a compound assignment (`+=` and the rest)
// runs its value first, then reads its target, operates and stores, so a change the value makes
// to the target is kept; a container or key that is a plain local is read when the value is
// stored, so a value that changes that local stores into what it names then; `++` and `--` on a
// value give the value one up or down (`--` adds -1).
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
function show(a) { local s = ""; foreach (v in a) s += " " + v; return s }

class Counter {
  n = 0
  function step() { n += 10; return 1 }
  function run() { n += step(); return n }
  function viaThis() { this.n -= step(); return n }
  function twice() { n *= step() + step(); return n }
}
::log <- ""
function note(s) { ::log += "[" + s + "]"; return s }
::total <- 1
function addTotal() { ::total += 100; return 2 }

local cases = [
  ["member by name", function() { return Counter().run() }],
  ["member through this", function() { return Counter().viaThis() }],
  ["member, two calls", function() { return Counter().twice() }],
  ["table slot", function() {
    local st = { score = 0, bonus = function() { score += 5; return 1 } }
    st.score += st.bonus()
    return st.score
  }],
  ["global through ::", function() { ::log = ""; ::log += note("a") + note("b"); return ::log }],
  ["global by name", function() { total *= addTotal(); return total }],
  ["array element", function() {
    local a = [1, 2]
    local grow = function() : (a) { a[0] += 10; return 3 }
    a[0] += grow()
    return show(a)
  }],
  ["nested element", function() {
    local m = [[1, 2], [3, 4]]
    local grow = function() : (m) { m[1][0] += 10; return 3 }
    m[1][0] -= grow()
    return show(m[1])
  }],
  ["every operator", function() {
    local t = { v = 7 }, s = ""
    local grow = function() : (t) { t.v += 3; return 2 }
    t.v += grow(); s += " " + t.v
    t.v -= grow(); s += " " + t.v
    t.v *= grow(); s += " " + t.v
    t.v /= grow(); s += " " + t.v
    t.v %= grow(); s += " " + t.v
    return s
  }],
  ["value of the expression", function() {
    local t = { v = 1 }
    local grow = function() : (t) { t.v = 50; return 1 }
    return (t.v += grow()) + " " + t.v
  }],
  ["in a loop", function() {
    local t = { v = 0 }
    local grow = function() : (t) { t.v += 1; return 1 }
    for (local i = 0; i < 4; i++) t.v += grow()
    return t.v
  }],
  ["key changed by ++", function() { local a = [0, 0], i = 0; a[i] += ++i; return show(a) + " i " + i }],
  ["key changed by postfix ++", function() { local a = [5, 7], i = 0; a[i] *= i++ + 2; return show(a) + " i " + i }],
  ["key changed by =", function() {
    local t = { x = 1, y = 2 }, k = "x"
    t[k] = (k = "y")
    return t.x + " " + t.y
  }],
  ["key changed by <-", function() {
    local t = { a = 1 }, k = "a"
    t[k] <- (k = "c")
    return t.a + " " + t.c
  }],
  ["container changed", function() {
    local t1 = { v = 1 }, t2 = { v = 2 }, r = t1
    r.v = (r = t2).v + 5
    return t1.v + " " + t2.v
  }],
  ["container changed, compound", function() {
    local a = [1, 2], b = [10, 20], r = a
    r[1] += (r = b)[0]
    return show(a) + " |" + show(b)
  }],
  ["container changed, computed key", function() {
    local a = [1, 2], b = [10, 20], r = a, calls = [0]
    local key = function() : (calls) { calls[0]++; return 1 }
    r[key()] = (r = b)[0] + calls[0]
    return show(a) + " |" + show(b)
  }],
  ["nested container, changed key", function() {
    local m = [[1, 2], [3, 4]], i = 0, j = 0
    m[i][j] += (i = 1) + (j = 1)
    return show(m[0]) + " |" + show(m[1])
  }],
  ["local changed by its value", function() { local x = 1; x += (x = 5); return x }],
  ["local by a loop", function() { local x = 2; for (local i = 0; i < 3; i++) x -= x++; return x }],
  ["value that changes nothing", function() { local t = { v = 3, w = 4 }, y = 2; t.v += t.w * y; return t.v }],
  ["++ and -- on literals", function() { return (--3) + " " + (++7) + " " + (++1.5) + " " + (--0x10) + " " + (++ ++3) }],
  ["++ on other values", function() { local y = 4; return (++-3) + " " + (++"a") + " " + (--(y * 2)) + " " + (++'a') + " y " + y }],
  ["++ on null", function() { return ++null }],
  ["-- adds -1", function() {
    local s = "s", t = { s = "s" }
    s--
    t.s--
    local copy = function() : (s) { return --s }
    local c = copy()
    return s + " " + t.s + " " + (--"s") + " " + c
  }],
  ["-- on null", function() { return --null }],
]
foreach (c in cases) attempt(c[0], c[1])

// The locals an uncaught error's report shows in a foreach: none from an earlier loop when the
// first step fails, and a generator's key counted when it is resumed.
function reused() {
  foreach (k, v in ["old"]) {}
  foreach (k, v in 5) {}
}
function failingGenerator() {
  local gen = function() { yield 1; yield 2; throw "in the generator" }
  foreach (k, v in gen()) print("item " + k + " " + v + "\n")
}
function failingBody() {
  local gen = function() { yield "a"; yield "b"; yield "c" }
  foreach (k, v in gen()) if (k == 1) throw "in the body"
}
foreach (f in [reused, failingGenerator, failingBody]) {
  try { f.call(this) } catch (e) print("caught " + e + "\n")
}
