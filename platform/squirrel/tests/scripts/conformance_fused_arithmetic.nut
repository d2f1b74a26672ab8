// Arithmetic runs the engine fuses into one step (`x = x op y op2 constant`), with every mix of
// integer and float operands: the first operator as its operands' kinds have it, the second after.
local i = 7, f = 2.5, n = -3, s = "a", r = 0
r = i * 2 + 0.5; print(r + "\n")
r = i / 2 + 0.5; print(r + "\n")
r = i % 4 - 0.5; print(r + "\n")
r = f * 2 + 0.25; print(r + "\n")
r = f * 2 + 1; print(r + "\n")
r = i * f + 1; print(r + "\n")
r = i * f + 0.75; print(r + "\n")
r = n * 3 / 2.0; print(r + "\n")
r = i / 0.0 + 1; print(r + "\n")
r = f % 2 * 0.5; print(r + "\n")
r = s + 1 + 0.5; print(r + "\n")
r = i * 2 + 1; print(r + " " + typeof r + "\n")
print((i * 2 + 0.5) + " " + (f - 1 * 0.5) + "\n")
local x = 0.0
for (local k = 0; k < 5; k++) {
  x = x * 1.5 + 0.25
  print(x + "\n")
}
local j = 1
for (local k = 0; k < 4; k++) {
  j = j * 3 + 0.5
  print(j + " " + typeof j + "\n")
}
try {
  r = f & 3 + 0.5
} catch (e) {
  print("caught: " + e + "\n")
}
try {
  r = i / 0 + 0.5
} catch (e) {
  print("caught: " + e + "\n")
}
try {
  r = s * 2 + 0.5
} catch (e) {
  print("caught: " + e + "\n")
}
// A constant on the left of a local (`1023 - k`, `2 * x`), and what only the general path decides.
local z = 0
print((1023 - i) + " " + (2 * f) + " " + (0.5 - i) + " " + (3 << i) + " " + (100 % n) + " " + (1 + s) + " " + (7 / f) + "\n")
try { print((10 / z) + "\n") } catch (e) { print("caught: " + e + "\n") }
try { print((1 & f) + "\n") } catch (e) { print("caught: " + e + "\n") }
try { print((2 - s) + "\n") } catch (e) { print("caught: " + e + "\n") }
try { print((5 % z) + "\n") } catch (e) { print("caught: " + e + "\n") }
