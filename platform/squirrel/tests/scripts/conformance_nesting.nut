// Nesting as 2.2.4 compiles it: 1,000 levels of each construct whose values take no slot of their
// own; those that keep a slot a level (calls, arrays, tables, classes, ternaries, delegates, walks)
// stop where the function's 256 slots run out, at 2.2.4's depth, as do switches on a value other
// than a local's.
function repeat(text, n) {
  local s = ""
  for (local i = 0; i < n; i++) s += text
  return s
}
function attempt(name, source) {
  local result
  try { result = compilestring(source, name)() } catch (e) { result = "refused: " + e }
  print(name + ": " + result + "\n")
}
local nested = {
  function_literals = function(n) { return "return typeof " + repeat("function() { return ", n) + "1" + repeat(" }", n) }
  parentheses = function(n) { return "return " + repeat("(", n) + "1" + repeat(")", n) }
  indexes = function(n) { return "local a = [0]\nreturn " + repeat("a[", n) + "0" + repeat("]", n) }
  tries = function(n) { return "local x = 0\n" + repeat("try { ", n) + "x = 1" + repeat(" } catch (e) {}", n) + "\nreturn x" }
  blocks = function(n) { return "local x = 0\n" + repeat("{ ", n) + "x = 2" + repeat(" }", n) + "\nreturn x" }
  ifs = function(n) { return "local x = 0\n" + repeat("if (1) ", n) + "x = 3\nreturn x" }
  else_ifs = function(n) { return "local x = 0\n" + repeat("if (0) {} else ", n) + "x = 4\nreturn x" }
  whiles = function(n) { return "local x = 0\n" + repeat("while (x == 0) ", n) + "x = 5\nreturn x" }
  switches = function(n) { return "local x = 0\n" + repeat("switch (1) { case 1: ", n) + "x = 6" + repeat(" }", n) + "\nreturn x" }
  negations = function(n) { return "return " + repeat("-(", n) + "7" + repeat(")", n) }
  nots = function(n) { return "return " + repeat("!", n) + "1" }
  complements = function(n) { return "return " + repeat("~", n) + "8" }
  typeofs = function(n) { return "return " + repeat("typeof ", n) + "1" }
  assignments = function(n) { return "local x\nreturn " + repeat("x = ", n) + "9" }
  calls = function(n) { return "local f = function(x) { return x }\nreturn " + repeat("f(", n) + "10" + repeat(")", n) }
  arrays = function(n) { return "return " + repeat("[", n) + "11" + repeat("]", n) + ".len()" }
  sums = function(n) { return "return " + repeat("1 + (", n) + "1" + repeat(")", n) }
  tables = function(n) { return "return " + repeat("{a = ", n) + "12" + repeat("}", n) + ".len()" }
  classes = function(n) { return "return typeof " + repeat("class { a = ", n) + "13" + repeat(" }", n) }
  ternaries = function(n) { return "return " + repeat("1 ? ", n) + "14" + repeat(" : 0", n) }
  else_ternaries = function(n) { return "return " + repeat("0 ? 0 : ", n) + "15" }
  delegates = function(n) { return "return typeof " + repeat("delegate {} : ", n) + "{}" }
  walks = function(n) { return "local x = 16\n" + repeat("foreach (k in []) ", n) + "x = 0\nreturn x" }
}
foreach (name in ["function_literals", "parentheses", "indexes", "tries", "blocks", "ifs", "else_ifs", "whiles", "negations",
                  "nots", "complements", "typeofs", "assignments"])
  attempt(name + " 1000", nested[name](1000))
foreach (limit in [["calls", 253], ["arrays", 254], ["sums", 254], ["tables", 127], ["classes", 127], ["ternaries", 254],
                   ["else_ternaries", 254], ["delegates", 254], ["walks", 63], ["switches", 253]]) {
  attempt(limit[0] + " " + limit[1], nested[limit[0]](limit[1]))
  attempt(limit[0] + " " + (limit[1] + 1), nested[limit[0]](limit[1] + 1))
}

// The same slots taken beside a function's locals.
function declared(n) {
  local s = ""
  for (local i = 0; i < n; i++) s += "local a" + i + " = " + i % 7 + "\n"
  return s
}
foreach (body in ["return a0 ? 1 : 2", "return a0 ? (a1 ? 1 : 2) : 3", "return class { x = 1 }.x", "return class { x = 1; y = a0 }.y",
                  "return (delegate {} : {}).len()", "return class { static s = 1; function f() {} }.s",
                  "switch (a0 + 1) { case 1: return 1; default: return 2 }", "switch (a0) { case 1: return 1; default: return 2 }"])
  foreach (n in [251, 252, 253, 254])
    attempt(n + " locals [" + body + "]", "local g = function() {\n" + declared(n) + body + " }\nreturn g()")
