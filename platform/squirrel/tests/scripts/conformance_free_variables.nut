// Compound assignment and ++/-- on a free variable or a constant work on a copy: the expression
// gives the changed value (postfix too), the variable keeps its own; '=' and '<-' are refused.
local n = 5
local f = function() : (n) { n++; n += 10; return n; }
print(f() + " " + f() + "\n")
local i = function() : (n) { return n += 3 }
print(i() + "\n")
local j = function() : (n) { return ++n }
print(j() + "\n")
local k = function() : (n) { return n++ }
print(k() + "\n")
local l = function() : (n) { local a = (n -= 1); return a + " " + n }
print(l() + "\n")
local m = function() : (n) { n *= 2; n /= 3; n %= 4; n -= 1; return n }
print(m() + "\n")
local t = { x = 1 }
local o = function() : (t) { t.x = 5; return typeof t }
print(o() + " " + t.x + "\n")
local p = function() : (n) { local s = ""; for (local q = 0; q < 3; q++) s += (n += 1) + ","; return s }
print(p() + "\n")
const C = 10
function a() { return C += 5 }
print(a() + " " + C + "\n")
function b() { return C++ }
print(b() + " " + C + "\n")
function c() { return ++C }
print(c() + " " + C + "\n")
local n = 1
function d() : (n) { return n-- }
print(d() + "\n")
foreach (source in ["local n = 1; return function() : (n) { n = 7 }", "local n = 1; return function() : (n) { n <- 7 }",
                    "const K = 1\nK = 2", "const K2 = 1\nK2 <- 2", "local n = 1; return function() : (n) { n += 1 }"]) {
  try { compilestring(source); print("compiled\n") } catch (e) { print(e + "\n") }
}
