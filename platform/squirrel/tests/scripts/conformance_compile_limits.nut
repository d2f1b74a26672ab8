// 2.2.4 computes in a function's own slots, 256 with its locals: a call of 251 arguments inside
// another call compiles, 252 do not; 255 locals in a function do, 256 do not. compilestring gives
// the message without the place.
function attempt(name, source) {
  try { print(name + ": " + compilestring(source, name)() + "\n") } catch (e) print(name + " refused: " + e + "\n")
}
function repeat(item, n, between) {
  local s = ""
  for (local i = 0; i < n; i++) s += (i > 0 ? between : "") + item(i)
  return s
}
function one(i) { return "1" }
function declared(i) { return "local a" + i + " = " + i % 7 }
function parameter(i) { return "p" + i }
::f <- function(...) { return vargc }
foreach (n in [250, 251, 252]) attempt("call of " + n, "return f(f(" + repeat(one, n, ",") + "))")
foreach (n in [252, 253]) attempt("call of " + n + " alone", "return f(" + repeat(one, n, ",") + ")")
foreach (n in [254, 255, 256]) attempt(n + " locals", "local g = function() {\n" + repeat(declared, n, "\n") + "\nreturn a0 }\nreturn g()")
foreach (n in [252, 253, 254]) attempt(n + " locals then a call", "local g = function() {\n" + repeat(declared, n, "\n") + "\nreturn f(a0) }\nreturn g()")
foreach (n in [251, 252, 253]) attempt(n + " top locals", repeat(declared, n, "\n") + "\nreturn a0 + \"\"")
foreach (n in [252, 253]) attempt(n + " locals and a sum", "local g = function() {\n" + repeat(declared, n, "\n") + "\nreturn \"a\" + (\"b\" + (\"c\" + a0)) }\nreturn g()")
foreach (n in [250, 251, 252]) attempt(n + " locals and a field", "::t <- {p = {q = 1}}\nlocal g = function() {\n" + repeat(declared, n, "\n") + "\nt.p.q = t.p.q + 1; return t.p.q }\nreturn g()")
foreach (n in [250, 251, 252]) attempt(n + " locals and a walk", "local g = function() {\n" + repeat(declared, n, "\n") + "\nforeach (k, v in [1]) a0 += v; return a0 }\nreturn g()")
foreach (n in [249, 250, 251]) attempt(n + " locals and a walk of a value", "local g = function() {\n" + repeat(declared, n, "\n") + "\nforeach (k, v in [1, 2]) a0 += v; return a0 }\nreturn g()")
attempt("many parameters", "local g = function(" + repeat(parameter, 300, ", ") + ") { return p0 }\nreturn g.getinfos().parameters.len()")
// Compound assignments and foreach walks take their slots as in 2.2.4.
foreach (body in ["", "a0 += v", "a0 = v", "{}", "local z = 1"])
  foreach (n in [250, 251, 252, 253]) {
    attempt(n + " [" + body + "] value", "local g = function() {\n" + repeat(declared, n, "\n") + "\nforeach (k, v in [1]) " + body + "\n return 1 }\nreturn g()")
    attempt(n + " [" + body + "] local", "local g = function() {\n" + repeat(declared, n, "\n") + "\nforeach (k, v in a1) " + body + "\n return 1 }\nreturn g()")
  }
