// A local callee is read when the call runs, after its arguments, as 2.2.4 runs it: arguments that
// reassign the local call what it holds then. A member call reads its function before them.
local f = function(x) { return "f" + x }, g = function(x) { return "g" + x }
local h = function(x) { return "h" + x }
print(f((f = g)(1)) + "\n")
f = function(x) { return "f" + x }
print(f((f = g, 2)) + "\n")
f = function(x) { return "f" + x }
print((f = g)((f = h, 3)) + "\n")
f = function(x) { return "f" + x }
print((0, f)((f = h, 4)) + "\n")
f = function(x) { return "f" + x }
print(f((f = function(x) { return "i" + x }, 6)) + "\n")
f = function(x, y) { return "f" + x + y }
local n = 1
print(f((n = 5), (f = function(x, y) { return "j" + x + y }, n)) + "\n")
local t = {m = function(x) { return "m" + x }}
print(t.m((t = {m = function(x) { return "n" + x }}, 5)) + "\n")
f = function(x) { return "f" + x }
local p = f(1) + f((f = g, 2)) + f(3)
print(p + "\n")
