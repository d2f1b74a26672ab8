// Table slots read and written by constant and computed keys in every code shape the interpreter
// takes in one step, beside slots a delegate holds, _get and _set metamethods, missing slots and
// keys that are not strings; and the default methods of arrays called by name.
function run(src) {
  try { return compilestring(src)() } catch (e) { return "error: " + e }
}
local shapes = [
  "return t[k]",
  "return [t][0][k]",
  "return t.hp",
  "return t.hp + t.mp",
  "t[k] = 7\n return t[k]",
  "return (t[k] = 5) + 1",
  "t[k] += 1\n return t[k]",
  "t[k] = t[k] + t.mp\n return t[k]",
  "t.hp = (t.hp + 3) & 0xFF\n return t.hp",
  "t.hp += 2\n return t.hp",
  "local n = 4\n t[k] -= n\n return t[k]",
  "t.hp *= 3\n return t.hp",
  "local z = 0\n t[k] /= z\n return t[k]",
  "return (t.hp += 2) * 10",
  "t[k] += 1.5\n return t[k]",
]
local tables = [
  "{hp = 1, mp = 2}",
  "{hp = 1.5, mp = 0x7FFFFFFF}",
  "{mp = 2, [1] = \"one\", [1.5] = \"half\", hp = 4}",
  "delegate {hp = 10, mp = 20} : {}",
  "delegate {_get = function(k) { return 3 }, _set = function(k, v) { ::seen <- k + \"=\" + v }} : {hp = 1, mp = 2}",
]
local keys = ["\"hp\"", "\"mp\"", "\"zz\"", "1", "1.5"]
function fill(shape, table, key) { return "local t = (" + table + ")\n local k = " + key + "\n " + shape }
foreach (table in tables) {
  foreach (key in keys) {
    local line = table + " [" + key + "]:"
    foreach (shape in shapes) line += " " + run(fill(shape, table, key))
    print(line + "\n")
  }
}
print(("seen" in getroottable() ? ::seen : "unseen") + "\n")
// Compound assignments on array elements, by constant and by local operands.
local elementShapes = [
  function(a, i, n) { a[i] += 1; return a[i] },
  function(a, i, n) { a[i] -= n; return a[i] },
  function(a, i, n) { a[i] *= 2; return a[i] },
  function(a, i, n) { a[i] %= 0; return a[i] },
  function(a, i, n) { a[-1] += 1; return a[-1] },
  function(a, i, n) { a[i + 10] += n; return a[i] },
  function(a, i, n) { return (a[i] += n) * 2 },
]
local elements = [1, 2.5, "s", 0x7FFFFFFF]
for (local i = 0; i < elements.len(); i++) {
  local line = ""
  foreach (shape in elementShapes) {
    try { line += " " + shape(clone elements, i, 3) } catch (e) { line += " error: " + e }
  }
  print(i + ":" + line + "\n")
}
// A slot holding a weak reference reads as the object it refers to.
::kept <- {n = 6}
local t = {hp = ::kept.weakref()}, k = "hp"
print(typeof t.hp + " " + typeof t[k] + " " + t[k].n + " " + t.hp.n + "\n")
// Methods by name on arrays, tables and instances with the same names.
class Stack { items = null; constructor() { items = [] } function push(v) { items.push(v * 10) } function len() { return items.len() } }
local holders = [[], {push = function(v) { ::pushed <- v }, len = function() { return -1 }}, Stack()]
foreach (h in holders) {
  for (local i = 0; i < 3; i++) h.push(i)
  print(typeof h + " " + h.len() + "\n")
}
local a = [1, 2, 3], s = 0
while (a.len() > 0) s = s * 10 + a.pop()
print(s + " " + a.len() + " " + ::pushed + "\n")
try { a.nosuch() } catch (e) { print(e + "\n") }
