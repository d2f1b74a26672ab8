// Calls and arguments: `call` and `acall` need the `this` to call with, `bindenv` takes a table,
// class or instance, and a class's default methods can be called but not read as values.
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
function f() { return "ran" }
function g(a) { return "ran " + a }
function h(...) { return "ran " + vargc }
attempt("call()", function() { return f.call() })
attempt("acall([])", function() { return f.acall([]) })
attempt("pcall()", function() { return f.pcall() })
attempt("pacall([])", function() { return f.pacall([]) })
attempt("variable call()", function() { return h.call() })
attempt("call(this)", function() { return f.call(this) })
attempt("acall([this])", function() { return f.acall([this]) })
attempt("one short", function() { return g.call(this) })
attempt("with its argument", function() { return g.call(this, 1) })
attempt("acall one short", function() { return g.acall([this]) })
attempt("acall not an array", function() { return f.acall(5) })
attempt("native call()", function() { return print.call() })
attempt("native acall([])", function() { return print.acall([]) })
class Z { function m() { return "m" } }
foreach (env in [[], 1, null, "s", 1.5, f]) attempt("bindenv " + typeof env, function() : (env) { return typeof f.bindenv(env) })
foreach (env in [{}, Z, Z()]) attempt("bindenv " + typeof env, function() : (env) { return typeof f.bindenv(env) })
attempt("bindenv()", function() { return typeof f.bindenv() })
foreach (name in ["tostring", "weakref", "rawin", "getattributes", "setattributes", "instance", "rawget", "len", "call", "m"]) {
  attempt("class." + name, function() : (name) { return typeof Z[name] })
}
attempt("class.tostring()", function() { return Z.tostring().slice(0, 6) })
attempt("class.weakref()", function() { return typeof Z.weakref() })
attempt("class.rawin()", function() { return Z.rawin("m") + " " + Z.rawin("x") })
attempt("class.instance()", function() { return typeof Z.instance() })
attempt("class.getattributes()", function() { return typeof Z.getattributes("m") })
attempt("class [\"rawin\"]()", function() { return Z["rawin"]("m") })
attempt("instance methods", function() { local z = Z(); return typeof z.getclass + " " + typeof z.tostring + " " + typeof z.rawin })
attempt("table methods", function() { return typeof {}.len + " " + typeof {}.rawin })
foreach (source in ["function f(a, b = 1, ...) {}", "local f = function(b = 1, ...) {}", "function f(a, ...) {}",
                    "function f(a = 1, b = 2) {}"]) {
  try { compilestring(source); print("compiled\n") } catch (e) { print(e + "\n") }
}
