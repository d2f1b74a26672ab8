// When an operator reads a local operand, as 2.2.4 runs it: a local (in parentheses too) is read
// when the operator runs, after the other operand, so a change that operand makes to the local is
// seen (`y + (y = 5)` is 10). Any other operand, a member, an element, a value worked out from the
// local, is read where it stands. `++(a)` changes the local itself.
local y = 1
print("assign right: " + (y + (y = 5)) + "\n")
local i = 1
print("postfix right: " + (i + i++) + " " + i + "\n")
local j = 1
print("postfix left: " + (j++ + j) + " " + j + "\n")
local k = 2
print("compound right: " + (k * (k += 3)) + "\n")
local m = 3
print("minus: " + (m - m--) + " " + m + "\n")
local s = "x"
print("strings: " + (s + (s = "y")) + "\n")
local e = 2
print("equal: " + (e == (e = 3)) + "\n")
local z = 1
print("less: " + (z < (z = 0)) + " " + (z <= (z = -1)) + "\n")
local g = 1
print("precedence: " + (g + (g = 4) * 2) + "\n")
local r = 5
r = r + (r = 1)
print("store back: " + r + "\n")
local v = 1
print("worked out first: " + (v + v + (v = 10)) + " " + (-v + (v = 2)) + "\n")
local p = 1
print("parenthesized: " + ((p) + (p = 5)) + " " + (((p)) * (p = 2)) + "\n")
local t = {v = 1}
local u = t
print("member: " + (u.v + (u = {v = 10}).v) + "\n")
local o = {v = 1}
print("slot: " + (o.v + (o.v = 5)) + "\n")
local ai = [1], ix = 0
print("element: " + (ai[ix] + (ai[ix] = 9)) + "\n")
local bits = 12
print("bitwise: " + (bits & (bits = 10)) + " " + (bits << (bits = 1)) + "\n")
local key = "a", tab = {a = 1, b = 2}
print("in: " + (key in (key = "c", tab)) + "\n")
function f(x, y) { return x * 10 + y }
local n = 1
print("arguments: " + f(n, n = 2) + "\n")
local w = 1
print("array items: " + [w, w = 7][0] + "\n")
local x = 1
print("and: " + (x && (x = 0)) + " " + x + "\n")
local c = 4
print("prefix: " + (++(c)) + " " + c + " " + (--((c))) + " " + c + "\n")
::gl <- 1
print("prefix on a global in parentheses: " + (++(gl)) + " " + gl + "\n")
local b1 = [1, 2], b2 = [3, 4], q = b1;
(q)[0] = (q = b2)[1]
print("parenthesized container: " + b1[0] + " " + b2[0] + "\n");
(q)[1] += (q = b1)[0]
print("parenthesized compound: " + b1[1] + " " + b2[1] + "\n")
