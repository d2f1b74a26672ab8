// Script calls in each shape a frame is entered (exactly the parameters, defaults filled, variable
// arguments, a bound environment, a wrong count, a stack that grows) and table literals made with
// room for their slots (nested, with functions, computed and repeated keys, grown past the literal).
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
function sorted(t) {
  local keys = []
  foreach (k, v in t) keys.append(k + "=" + (typeof v == "table" ? "{" + sorted(v) + "}" : typeof v == "function" ? "fn" : v))
  keys.sort()
  local s = ""
  foreach (i, k in keys) s += (i ? "," : "") + k
  return s
}
function two(a, b) { return a * 10 + b }
function defaults(a, b = 7, c = 8) { return a + b + c }
function varargs(a, ...) { local s = a; for (local i = 0; i < vargc; i++) s += vargv[i]; return s + "/" + vargc }
function depth(n) { local x = 1, y = 2, z = 3; return n == 0 ? 0 : 1 + depth(n - 1) }
function who() { return this.name }
attempt("exactly", function() { return two(3, 4) })
attempt("exactly in a sum", function() { return two(1, 2) + two(3, 4) })
attempt("defaults filled", function() { return defaults(1) + "," + defaults(1, 2) + "," + defaults(1, 2, 3) })
attempt("variable arguments", function() { return varargs(1) + "," + varargs(1, 2, 3) })
attempt("variable arguments then exactly", function() { return varargs(1, 2) + two(5, 6) })
attempt("one short", function() { return two(1) })
attempt("one over", function() { return two(1, 2, 3) })
attempt("bound environment", function() { return who.bindenv({ name = "env" })() })
attempt("method", function() { return { name = "obj", who = who }.who() })
attempt("deep enough to grow the stack", function() { return depth(3000) })
attempt("empty literal", function() { return sorted({}) })
attempt("literal", function() { return sorted({ a = 1, b = 2, c = 3 }) })
attempt("repeated key", function() { return sorted({ a = 1, a = 2 }) })
attempt("computed keys", function() { return sorted({ [1] = "one", ["s"] = 2, a = 3 }) })
attempt("nested", function() { return sorted({ a = { b = { c = 1 }, d = 2 }, e = { } }) })
attempt("function slots", function() { local t = { function f() { return { x = 1, y = 2 } }, g = 3 }; return sorted(t) + " " + sorted(t.f()) })
attempt("grown past the literal", function() {
  local t = { a = 1, b = 2 }
  for (local i = 0; i < 40; i++) t["k" + i] <- i
  return t.len() + " " + t.a + " " + t.k39
})
attempt("many slots", function() {
  local t = { a0 = 0, a1 = 1, a2 = 2, a3 = 3, a4 = 4, a5 = 5, a6 = 6, a7 = 7, a8 = 8, a9 = 9, b0 = 10, b1 = 11, b2 = 12 }
  local s = 0
  foreach (k, v in t) s += v
  delete t.a0
  t.c <- 100
  return t.len() + " " + s + " " + t.c
})
attempt("literal in arguments", function() { return two({ a = 1 }.a, { b = 2, c = 3 }.c) })
