// An error in a constructor is caught like one in any script call (no error report first; one that
// is not caught is reported from inside the constructor); whatever fails in _call fails the call.
class C { constructor(x) { if (x) throw "bad ctor " + x } }
try { C(1) } catch (e) { print("caught " + e + "\n") }
function f() { return C(4) }
try { f() } catch (e) { print("caught " + e + "\n") }
class E { constructor() { local q = null; q.x = 1 } }
try { E() } catch (e) { print("caught " + e + "\n") }
class W { constructor(a, b) {} }
try { W(1) } catch (e) { print("caught " + e + "\n") }
class Base { b = 0; constructor(x) { b = x * 2; if (x < 0) throw "negative" } }
class Derived extends Base { d = 0; constructor(x) { Base.constructor(x); d = x } }
local o = Derived(5)
print(o.b + " " + o.d + "\n")
try { Derived(-1) } catch (e) { print("caught " + e + "\n") }
function make(n) { return Derived(n) }
print(make(2).d + "\n")

// What a constructor returns is dropped, a tail call included; a generator constructor runs nothing.
function helper() { return "helper" }
class A { v = 0; constructor(x) { v = x; return helper() } }
print(typeof A(3) + " " + A(3).v + "\n")
class B { v = 0; constructor(x) { v = x; return 7 } }
print(typeof B(4) + " " + B(4).v + "\n")
class G { constructor() { yield 1 } }
print(typeof G() + "\n")
local made = []
for (local i = 0; i < 3; i++) made.append(A(i))
print(made[0].v + " " + made[2].v + "\n")

class D { function _call(self, a) { if (a == 0) throw "bad call"; return a * 2 } }
local d = D()
try { print(d(2) + "\n") } catch (e) { print("caught " + e + "\n") }
try { print(d(0) + "\n") } catch (e) { print("caught " + e + "\n") }
try { print(d(1, 2) + "\n") } catch (e) { print("caught " + e + "\n") }
try { print(d() + "\n") } catch (e) { print("caught " + e + "\n") }
local t = delegate { _call = function(self, a) { local z = 1; throw "table call " + a } } : {}
try { t(3) } catch (e) { print("caught " + e + "\n") }

function g() { local inner = 5; return C(5) }
g()
