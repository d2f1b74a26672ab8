// Float operators in every code shape the interpreter computes in one step (float locals and
// constants, integer constants and locals beside floats, a value computed before, a result stored
// into a local, a condition), beside the general path, for values that round, overflow, mix with
// integers or are not numbers. Each case is compiled from text so every operator meets every shape.
function run(src) {
  try { return compilestring(src)() } catch (e) { return "error: " + e }
}
local shapes = [
  @"local x = X, y = Y; return x OP y",
  @"local x = X; return x OP Y",
  @"local x = X; return x OP 3",
  @"local x = X, y = Y; return (x + 0) OP y",
  @"local x = X; return (x * 1) OP Y",
  @"local x = X; return (x - 0) OP 3",
  @"local x = X, y = Y, s = ""old""; s = x OP y; return s",
  @"local x = X; x = x OP Y; return x",
  @"local x = X, y = Y, s = 0; s = (x + 0) OP y; return s",
  @"local x = X, y = Y; return [x][0] OP [y][0]",
]
local conditions = [
  @"local x = X, y = Y; return (x OP y) ? ""yes"" : ""no""",
  @"local x = X; return (x OP Y) ? ""yes"" : ""no""",
  @"local x = X
    if (x OP 3) return ""yes""
    return ""no""",
  @"local x = X; return ((x + 0) OP Y) ? ""yes"" : ""no""",
  @"local x = X; return ((x * 1) OP 3) ? ""yes"" : ""no""",
  @"local x = X, y = Y; local r = x OP y; return r",
  @"local x = X, y = Y; while (x OP y) return ""yes""; return ""no""",
  @"local x = X, y = Y; return [x][0] OP [y][0]",
]
local arith = ["+", "-", "*", "/", "%"]
local compare = ["==", "!=", "<", "<=", ">", ">="]
local pairs = [
  ["1.5", "2.25"], ["7.5", "2"], ["7", "2.0"], ["-0.5", "0.25"], ["0.1", "0.2"], ["3", "3.0"],
  ["3.0", "3"], ["1.0e30", "1.0e30"], ["-1.0e30", "1.0e20"], ["16777217", "1.0"], ["1.0", "0.0"],
  ["2.5", "\"a\""], ["null", "1.5"], ["1.5", "null"], ["1000.0005", "1000.0"],
]
function fill(shape, op, p) {
  local s = ""
  for (local i = 0; i < shape.len(); i++) {
    local c = shape[i]
    if (c == 'X') s += p[0]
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
// A float loop whose value is carried in a local from step to step, as scripts animate.
local x = 0.0, resets = 0
for (local i = 0; i < 5000; i++) {
  x = x * 1.000001 + 0.5
  if (x > 1000.0) {
    x = 0.0
    resets++
  }
}
print(x + " " + resets + "\n")
// Integer comparisons left as values by || and &&.
foreach (p in [[0, 5], [3, 0], [3, 5]]) {
  local a = p[0], b = p[1]
  print((a == 0 || b == 0) + " " + (a != 0 && b < 4) + " " + (a > 2 || b) + " " + (a <= 2 && b) + "\n")
}
