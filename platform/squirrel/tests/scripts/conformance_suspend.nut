// suspend() reaches the thread's caller from a constructor and from a generator resumed in the
// thread (by resume or foreach); through a native call it is refused.
class S { v = 0; constructor() { v = suspend("in ctor"); print("ctor got " + v + "\n") } }
local th = newthread(function() { local s = S(); return "made " + s.v })
print(th.call() + "\n")
print(th.wakeup("woken") + "\n")
function gen() { local r = suspend("in gen"); print("gen got " + r + "\n"); yield "y1"; yield "y2" }
local th2 = newthread(function() { local g = gen(); local a = resume g; local b = resume g; return a + " " + b })
print(th2.call() + "\n")
print(th2.getstatus() + "\n")
print(th2.wakeup("woken") + "\n")
local th3 = newthread(function() { local out = ""; foreach (v in gen()) out += v; return out })
print(th3.call() + "\n")
print(th3.wakeup("again") + "\n")
local th4 = newthread(function() { [2, 1].sort(function(a, b) { suspend("in sort"); return a - b }); return "sorted" })
try { print(th4.call() + "\n") } catch (e) { print("sort: " + e + "\n") }
function gen2() { yield suspend("first") ; yield "second" }
function consume() { local g = gen2(); local a = resume g; local b = resume g; return a + "," + b }
local th5 = newthread(consume)
print(th5.call() + "\n")
print(th5.wakeup("woken") + "\n")
class Deep { v = null; constructor() { foreach (x in gen2()) v = x } }
local th6 = newthread(function() { return Deep().v })
print(th6.call() + "\n")
print(th6.wakeup("w6") + "\n")
function gen3() { yield 1; throw "gen3 failed" }
local th7 = newthread(function() { local g = gen3(); suspend(resume g); try { resume g } catch (e) { return "caught " + e } })
print(th7.call() + "\n")
print(th7.wakeup() + "\n")
local th8 = newthread(function() { return [3, 1].sort(suspend) })
try { print(th8.call() + "\n") } catch (e) { print("sort by suspend: " + e + "\n") }
