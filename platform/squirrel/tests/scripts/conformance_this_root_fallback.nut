// A get, set or call on the object that is the running function's `this` (however it is reached:
// `this.f()`, a copy of `this` in a local, `this["f"]`, a bare name) looks past it in the root
// table's own slots, never in the root's delegate, its metamethods or the default methods of
// tables. Any value of the same kind and raw value counts as `this`; a store goes past tables,
// instances and userdata only.
function rootfn() { return "rootfn with this " + typeof this }
gv <- 1
v <- "root v"
function show(name, f) {
  local r
  try { r = f() } catch (e) { r = "error " + e }
  print(name + ": " + r + "\n")
}
function showMethods(object, names) {
  foreach (name in names) {
    local r
    try { r = object[name]() } catch (e) { r = "error " + e }
    print(name + ": " + r + "\n")
  }
}
// Runs f with `this` set to env; f catches its own errors (an error crossing call() is reported).
function showWith(name, env, f) { print(name + ": " + f.call(env) + "\n") }
class A {
  n = 1
  function viaThis() { return this.rootfn() }
  function viaCopy() { local s = this; return s.rootfn() }
  function viaKey() { return this["rootfn"]() }
  function viaNestedFunction() { local f = function() { return this.rootfn() }; return f() }
  function setThis() { this.gv = 7; return ::gv }
  function setCopy() { local s = this; s.gv = 8; return ::gv }
  function getThis() { return this.gv }
  function compound() { this.gv += 3; return ::gv }
  function increments() { this.gv++; ++this.gv; gv--; return ::gv }
  function bareSet() { gv = 12; return gv }
  function otherInstance() { return A().rootfn() }
  function missing() { return this.nosuch }
  function missingSet() { this.nosuch = 1 }
  function newSlot() { this.gv <- 5 }
  function within() { return "gv" in this }
  function deleted() { delete this.gv }
  function defaultMethod() { return typeof getclass }
  function generator() { local g = (function() { yield gv; yield this.gv })(); return (resume g) + "," + (resume g) }
}
showMethods(A(), ["viaThis", "viaCopy", "viaKey", "viaNestedFunction", "setThis", "setCopy", "getThis", "compound", "increments",
                  "bareSet", "otherInstance", "missing", "missingSet", "newSlot", "within", "deleted", "defaultMethod", "generator"])

// Past an instance: only the root's own slots, not the default methods of tables.
class B {
  function bareClear() { clear(); return "cleared" }
  function bareLen() { return len() }
  function thisLen() { return this.len() }
}
showMethods(B(), ["bareClear", "bareLen", "thisLen"])
print("root still holds rootfn: " + ("rootfn" in getroottable()) + "\n")

// A class's own member first, else the root: one method of a base class run on instances of
// classes with and without the member, in turn.
class Base { function read() { return v } }
class Derived extends Base { v = "member v" }
::base <- Base()
::derived <- Derived()
for (local i = 0; i < 2; i++) {
  show("base", function() { return ::base.read() })
  show("derived", function() { return ::derived.read() })
}
// The root's slot as it is now: removed, made again, moved by other slots.
delete ::v
show("removed", function() { return ::base.read() })
::v <- "again"
show("made again", function() { return ::base.read() })
::x1 <- 1; ::x2 <- 2; ::v = "third"
show("moved", function() { return ::base.read() })

// Metamethods of `this` come first; one that fails (throws) leaves the root.
class WithMeta {
  function _get(k) { ::print("_get " + k + "\n"); throw null }
  function _set(k, x) { ::print("_set " + k + "\n"); throw null }
  function bareIncrement() { gv++; return ::gv }
  function compound() { this.gv += 10; return ::gv }
  function bareSet() { gv = 40; return ::gv }
}
showMethods(WithMeta(), ["bareIncrement", "compound", "bareSet"])
class Throwing { function _get(k) { throw "no " + k } function bare() { return gv } function viaThis() { return this.gv } }
show("throwing _get", function() { return Throwing().bare() + " " + Throwing().viaThis() })
class Answering { function _get(k) { return "_get " + k } function bare() { return rootfn } function viaThis() { return this.rootfn } }
show("answering _get", function() { return Answering().bare() + ", " + Answering().viaThis() })

// Other kinds of `this`.
foreach (e in [{}, [1], 5, 1.5, "ab", null, true, Base, function() {}]) {
  ::env <- e
  showWith("get, this " + typeof e, e, function() {
    try { local copy = ::env; return this.gv + " " + copy.rootfn() } catch (e) { return "error " + e }
  })
  showWith("set, this " + typeof e, e, function() { try { this.gv = 100; return ::gv } catch (e) { return "error " + e } })
  showWith("bare set, this " + typeof e, e, function() { try { gv = 101; return ::gv } catch (e) { return "error " + e } })
}
showWith("a different integer", 5, function() { try { local y = 6; return y.rootfn() } catch (e) { return "error " + e } })
showWith("a string made at run time", "ab", function() { local y = "a" + "b"; return y.rootfn() })
showWith("a class's default method", Base, function() { try { return typeof this.instance } catch (e) { return "error " + e } })
::instance <- function() { return "the root's instance" }
showWith("the root before a class's default methods", Base, function() { return this.instance() })
local delegated = delegate { gv = "delegated" } : {}
showWith("a table's delegate first", delegated, function() { return this.gv + " " + gv })
showWith("a table's default methods first", {}, function() { return typeof clear + " " + typeof this.clear })

// A root table with a delegate: its slots and its _get are not looked at past `this`.
local newRoot = delegate { viaDelegate = 9, _get = function(k) { return "root _get " + k } } : {}
foreach (k, value in getroottable()) newRoot[k] <- value
class C {
  function bare() { return viaDelegate }
  function viaThis() { return this.viaDelegate }
  function bareMissing() { return nothere }
  function bareClear() { return typeof clear }
  function bareSet() { viaDelegate = 1 }
}
newRoot.C <- C
setroottable(newRoot)
showMethods(C(), ["bare", "viaThis", "bareMissing", "bareClear", "bareSet"])
showWith("table this", {}, function() { try { return viaDelegate } catch (e) { return "error " + e } })
