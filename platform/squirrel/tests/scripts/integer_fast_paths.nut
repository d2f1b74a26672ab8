// Integer operators and array indexing in every code shape the interpreter computes in one step
// (locals, constants, a value computed before, a result stored into a local, a condition), beside
// the general path, for values that wrap, divide by zero, are not integers or index out of range.
// Each case is compiled from text so every operator meets every shape.
function run(src) {
  try { return compilestring(src)() } catch (e) { return "error: " + e }
}
local shapes = [
  @"local x = X, y = Y; return x OP y",
  @"local x = X; return x OP Y",
  @"local x = X, y = Y; return (x + 0) OP y",
  @"local x = X; return (x * 1) OP Y",
  @"local x = X, y = Y, s = ""old""; s = x OP y; return s",
  @"local x = X, y = Y; return [x][0] OP [y][0]",
]
local conditions = [
  @"local x = X, y = Y; return (x OP y) ? ""yes"" : ""no""",
  @"local x = X; return (x OP Y) ? ""yes"" : ""no""",
  @"local x = X; return ((x + 0) OP Y) ? ""yes"" : ""no""",
  @"local x = X, y = Y; local r = x OP y; return r",
]
local arith = ["+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", ">>>"]
local compare = ["==", "!=", "<", "<=", ">", ">="]
local pairs = [
  ["2147483647", "1"], ["(-2147483647 - 1)", "1"], ["65536", "65536"], ["-7", "2"], ["7", "3"],
  ["5", "0"], ["1", "33"], ["-16", "2"], ["-1", "31"], ["7.5", "2"], ["7", "2.0"], ["\"a\"", "1"],
  ["null", "1"], ["2147483647", "(-2147483647 - 1)"],
]
function fill(shape, op, p) {
  local s = ""
  for (local i = 0; i < shape.len(); i++) {
    local c = shape[i]
    if (c == 'X' || c == 'I') s += p[0]
    else if (c == 'Y') s += p[1]
    else if (c == 'O' && shape[i + 1] == 'P') { s += op; i++ }
    else s += c.tochar()
  }
  return s
}
foreach (op in arith) {
  foreach (p in pairs) {
    local line = p[0] + " " + op + " " + p[1] + ":"
    foreach (shape in shapes) line += " " + run(fill(shape, op, p))
    print(line + "\n")
  }
}
foreach (op in compare) {
  foreach (p in pairs) {
    local line = p[0] + " " + op + " " + p[1] + ":"
    foreach (shape in conditions) line += " " + run(fill(shape, op, p))
    print(line + "\n")
  }
}
// Arrays read and written by index: locals, an array computed before, nested rows, and the
// indexes that are not integers or lie outside.
local elementShapes = [
  @"local a = [10, 20, 30], i = I; return a[i]",
  @"local a = [10, 20, 30], i = I; return [a][0][i]",
  @"local a = [10, 20, 30]; return a[I]",
  @"local m = [[1, 2], [3, 4], [5, 6]], i = I, j = 1; return m[i][j] + m[j][i]",
  @"local a = [10, 20, 30], i = I; a[i] = 7; return a[0] + "" "" + a[1] + "" "" + a[2]",
  @"local a = [10, 20, 30], i = I; return (a[i] = ""new"") + "" "" + a.len()",
  @"local a = [10, 20, 30], i = I; a[i] += 1; return a[i]",
]
foreach (index in ["0", "1", "2", "3", "-1", "1.5", "\"x\"", "null", "2147483647", "(-2147483647 - 1)"]) {
  local line = "[" + index + "]:"
  foreach (shape in elementShapes) line += " " + run(fill(shape, "", [index, ""]))
  print(line + "\n")
}
local t = {name = "t"}, held = [t.weakref(), 5], i = 0
print(typeof held[i] + " " + typeof held[0] + " " + held[i].name + " " + (held[1] + held[i + 1]) + "\n")
