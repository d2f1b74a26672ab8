// A function's free variables are among its locals: in getstackinfos() and, first and in the
// order the function names them, in the report of an error.
function localsOf(level, names) {
  local locals = getstackinfos(level + 1).locals, s = ""
  foreach (k in names) if (k in locals) s += k + "=" + locals[k] + " "
  return s + "(" + locals.len() + ")"
}
local a = 1, b = "two", c = 3.5
local f = function(p) : (a, b) { local q = p + 1; local s = localsOf(1, ["a", "b", "c", "p", "q"]); return s }
print(f(5) + "\n")
local none = function() { local s = localsOf(1, ["a", "b", "c"]); return s }
print(none() + "\n")
local g = function(p, p2) : (a, b, c) { local r = 3; { local inner = 4; throw "boom" } }
try { g.call(this, 7, 8) } catch (e) print("caught " + e + "\n")
local v = function(p, ...) : (c, a) { local n = vargc; throw "in varargs" }
try { v.call(this, 1, 2) } catch (e) print("caught " + e + "\n")
function gen() : (a, c) { local r = 3; yield r; throw "in generator" }
local q = gen()
resume q
try { (function() : (q) { resume q }).call(this) } catch (e) print("caught " + e + "\n")
local h = function() : (g) { local z = 0; foreach (i, x in [1]) g(z, x) }
h()
