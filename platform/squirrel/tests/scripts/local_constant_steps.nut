// A local with a constant or another local (`n - 1`, `i < 10`, `i < count`) is one step when both
// are integers; every other value takes the general path with the same result.
local x = 2.5
print((x - 1) + " " + (x + 1) + " " + (x < 3) + "\n")
local n = 5
print((n - 1) + " " + (n + 1) + " " + (n < 6) + " " + (n >= 6) + "\n")
if (n < 6) print("lt\n")
if (x > 2) print("gt\n")
else print("le\n")
local big = 2147483647
print((big + 1) + " " + (-big - 2) + "\n")
local s = "s"
print((s + 1) + "\n")
for (local i = 0; i <= 3; i++) print(i)
print("\n")
try {
  local t = {}
  if (t < 1) print("no\n")
} catch (e) print(e + "\n")
local a = 3, b = 4, f = 0.5, t = "t"
print((a + b) + " " + (a - b) + " " + (a < b) + " " + (b <= a) + " " + (a + f) + " " + (t + a) + " " + (a + t) + "\n")
local count = 3
for (local i = 0; i < count; i++) print(i)
print("\n")
while (f < b) f += 1
print(f + "\n")
