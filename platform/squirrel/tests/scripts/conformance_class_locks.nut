// A class is locked once it or any class derived from it has an instance: no member is added or
// replaced with `<-` from then on, and classes extended from it later see it unchanged.
function attempt(name, body) {
  try { body(); print(name + ": ok\n") } catch (e) print(name + ": " + e + "\n")
}
class A { function m() { return 1 } v = 1; static s = 2 }
class B extends A {}
attempt("extended, no instance yet", function() { A.early <- 1 })
class C extends B {}
C()
attempt("base of the base, new member", function() { A.x <- 1 })
attempt("base, new member", function() { B.x <- 1 })
attempt("base method replaced", function() { A.m <- function() { return 5 } })
attempt("base field replaced", function() { A.v <- 7 })
attempt("base static replaced", function() { A.s <- 8 })
attempt("own new member", function() { C.z <- 1 })
attempt("base method assigned", function() { A.m = function() { return 5 } })
class D extends A {}
print(("x" in D) + " " + ("early" in D) + " " + D().m() + " " + D().v + " " + D.s + "\n")
print(A().m() + " " + C().m() + "\n")
class E { function m() { return 1 } v = 1; static s = 2 }
attempt("unlocked method assigned", function() { E.m = function() { return 3 } })
attempt("unlocked method replaced", function() { E.m <- function() { return 3 } })
local e = E()
attempt("own method replaced", function() { E.m <- function() { return 5 } })
attempt("own field replaced", function() { E.v <- 7 })
attempt("own static replaced", function() { E.s <- 8 })
attempt("own static assigned", function() { E.s = 9 })
print(E().m() + " " + E().v + " " + E.s + "\n")
class F {}
class G extends F {}
local g = G()
attempt("sibling base", function() { F.later <- 1 })
class H extends F {}
print(("later" in H) + "\n")
