// A `return f(...)` whose callee is a generator function hands back the generator, as a plain call does.
function rangeGen(a, b) { for (local i = a; i < b; i++) yield i; }
function range(n) { return rangeGen(0, n); }
foreach (v in range(3)) print(v + " ");
print("\n")

class Bag {
  items = null
  constructor(...) { items = []; for (local i = 0; i < vargc; i++) items.append(vargv[i]) }
  function each() { foreach (v in items) yield v }
  function iter() { return each() }
}
foreach (i, v in Bag("a", "b", "c").iter()) print(i + "=" + v + " ")
print("\n")

local tbl = {
  function gen(step = 2) { for (local i = 0; i < 6; i += step) yield i }
  function wrap() { return gen() }
  function wrapStep(s) { return this.gen(s) }
}
foreach (v in tbl.wrap()) print(v + " ")
foreach (v in tbl.wrapStep(3)) print(v + " ")
print("\n")

function vgen(...) { for (local i = 0; i < vargc; i++) yield vargv[i] * 10 }
function vwrap(a, b) { return vgen(a, b, a + b) }
local g = vwrap(1, 2)
print(typeof g + " " + g.getstatus() + " " + resume g + " " + resume g + " " + resume g + "\n")

// Through several tail calls, and from inside a generator.
function twice(n) { if (n == 0) return range(4); return twice(n - 1) }
foreach (v in twice(5)) print(v + " ")
print("\n")
function outerGen() { foreach (v in range(2)) yield "o" + v; }
function wrapOuter() { return outerGen() }
foreach (v in wrapOuter()) print(v + " ")
print("\n")

// In a thread, and a generator resumed after the wrapper has returned.
local th = newthread(function() { local r = range(3); suspend(resume r); return resume r })
print(th.call() + " " + th.wakeup() + "\n")
local saved = range(2)
print(resume saved + " " + resume saved + " " + saved.getstatus() + "\n")
try { range(1, 2) } catch (e) { print(e + "\n") }
function badWrap() { return rangeGen(1) }
try { badWrap() } catch (e) { print(e + "\n") }
