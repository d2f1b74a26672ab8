// Floats in comparison errors to 14 digits; the NaN `%` of two NaNs gives; metamethods nesting 99
// deep.
foreach (f in [0.1, 1.0 / 3, 100000000.0, 0.00000000000000000001, -2.5, 7.0]) {
  try { print(f < "a") } catch (e) print(e + "\n")
  try { print([] > f) } catch (e) print(e + "\n")
}
local inf = 1000000000000000000000000000000.0 * 1000000000000000000000000000000.0
local nan = inf * 0.0  // a NaN with its sign bit set
foreach (pair in [[nan, nan], [nan, -nan], [-nan, nan], [-nan, -nan], [nan, 2], [2, -nan], [-nan, 2.5]]) {
  local x = pair[0], y = pair[1]
  print(x + " % " + y + ": " + (x % y) + "\n")
  local m = x; m %= y
  print("  " + m + " " + (x % y + 0) + "\n")
}
::depth <- 0
class Getter { function _get(k) { ::depth++; return this[k] } }
try { Getter().missing } catch (e) print(e + "\n")
print("_get: " + ::depth + "\n")
::depth <- 0
local d = delegate { _get = function(k) { ::depth++; return this[k + "_"] } } : {}
try { d.x } catch (e) print(e + "\n")
print("table _get: " + ::depth + "\n")
foreach (pair in [["_set", @"class S { function _set(k, v) { ::depth++; this[k] = v } } return function() { S().a = 1 }"],
                  ["_add", @"class A { function _add(o) { ::depth++; return this + o } } return function() { A() + 1 }"],
                  ["_cmp", @"class Q { function _cmp(o) { ::depth++; return this < o ? -1 : 1 } } return function() { Q() < Q() }"],
                  ["_tostring", @"class T { function _tostring() { ::depth++; return this.tostring() } } return function() { T().tostring() }"]]) {
  ::depth <- 0
  try { compilestring(pair[1])()() } catch (e) print(e + "\n")
  print(pair[0] + ": " + ::depth + "\n")
}
