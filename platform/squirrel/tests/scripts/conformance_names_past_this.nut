// Names a method reads that `this` does not hold (a class, a global function) and members read
// through a class (`A.step(d)`): each step runs many times, so that what it found before is asked
// again after the classes, tables and globals it looked through have changed.
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
function twice(x) { return x * 2 }
class A {
  n = 1
  function step(d) { return d + n }
  function viaGlobal(d) { return twice(d) }
  function reads() { return v }
}
class B extends A {
  function step(d) { return A.step(d) * 10 }
}
class C extends B {
  v = "C's own"
  function step(d) { return B.step(d) + 3 }
}
::v <- "global"
local b = B(), c = C(), s = ""
for (local i = 0; i < 3; i++) s += b.step(i) + " " + c.step(i) + " " + b.viaGlobal(i) + "; "
print(s + "\n")
// One instruction, `this` of two classes in turn: a member of one, a global for the other.
s = ""
for (local i = 0; i < 4; i++) s += (i % 2 ? c : b).reads() + " "
print(s + "\n")

// The global changes, goes and comes back between the calls.
s = ""
for (local i = 0; i < 6; i++) {
  if (i == 2) ::twice <- function(x) { return x * 3 }
  if (i == 4) delete ::twice
  if (i == 5) ::twice <- function(x) { return -x }
  try { s += b.viaGlobal(i) + " " } catch (e) { s += "(" + e + ") " }
}
print(s + "\n")

// A _get on the class is asked before the default methods of instances and the root table.
class Getter {
  function _get(k) { return "get " + k }
  function look() { return v }
  function klass() { return getclass }
}
local g = Getter()
for (local i = 0; i < 2; i++) print(g.look() + " " + g.klass() + "\n")
class Plain {
  function klass() { return getclass() == Plain }
}
for (local i = 0; i < 2; i++) print(Plain().klass() + "\n")

// A table as `this`: its own slots and its delegates before the root table, its default methods too.
local t = {
  function look() { return v }
  function length() { return len() }
}
s = ""
for (local i = 0; i < 5; i++) {
  if (i == 1) t.v <- "own"
  if (i == 2) delete t.v
  if (i == 3) delegate {v = "delegate's"} : t
  s += t.look() + " " + t.length() + "; "
}
print(s + "\n")

// A class with no instance yet changes its members between calls through it.
class Open {
  function f() { return "method" }
}
s = ""
for (local i = 0; i < 4; i++) {
  if (i == 1) Open.f <- function() { return "replaced" }
  if (i == 2) Open.g <- 5
  s += Open.f() + " "
  if (i == 3) Open()
}
print(s + "\n")
attempt("class field", function() { return Open.g })
attempt("class missing", function() { return Open.h })
attempt("class default method", function() { return typeof Open.instance() })
// A static member and a native function kept in a class, called through it.
class Statics {
  static kind = "static"
  static native = ::print
  function who() { return Statics.kind }
}
print(Statics().who() + " " + Statics.kind + "\n")
Statics.native("native through a class\n")
// Through a class, a method runs with the caller's `this`; from the root, the root table.
class Receiver {
  tag = "instance"
  function tagOf() { return typeof this == "table" ? "root table" : tag }
  function fromMethod() { return Receiver.tagOf() }
}
print(Receiver.tagOf() + " " + Receiver().fromMethod() + "\n")
attempt("missing name in a method", function() { return A().reads2() })
class Missing { function look() { return nowhere } }
attempt("missing global", function() { return Missing().look() })
