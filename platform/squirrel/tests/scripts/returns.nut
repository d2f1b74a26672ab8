// Returns to a script caller: the result takes the callee's slot, the frame's traps and extra
// arguments go with it, and line events report the return statement's first line.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }
print(fib(20) + "\n")
function pick(c, a, b) {
  return c ?
    a :
    b
}
print(pick(true, "a", "b") + pick(false, "a", "b") + "\n")
pick(true, 1, 2)  // the result is dropped
function nothing() { local x = 1 }
print(typeof nothing() + " " + typeof pick(false, 1, null) + "\n")
function scratch() {
  local t = {k = 1}
  return [t.k, t]
}
local kept = scratch()
print(kept[0] + " " + kept[1].k + "\n")
function guarded() {
  try { return "from try" } catch (e) print("never\n")
}
try {
  print(guarded() + "\n")
  throw "after"
} catch (e) print("caught " + e + "\n")
function count(...) { return vargc }
print(count(1, 2, 3) + " " + count() + " " + count("x") + "\n")
function self_v() { return v }
class Holder {
  v = "instance v"
  function get() { return self_v() }
}
v <- "root v"
print(Holder().get() + " " + self_v() + "\n")
setdebughook(function(ev, src, line, name) {
  if (name == "pick") print(ev.tochar() + " " + line + "\n")
})
pick(false, 1, 2)
setdebughook(null)
