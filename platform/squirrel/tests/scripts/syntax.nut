// Forms 2.2 accepts: single-statement function bodies, default parameters (evaluated when the
// function is made), the comma operator, 2.2's numbers, enum numbering, ++ on a free variable.
function min(x, y) return x < y ? x : y;
print(min(3, 2) + "\n")
local x = 3
function scaled(a = x * 2, b = "b") { return a + b }
x = 10
print(scaled() + " " + scaled(1) + " " + scaled(1, 2) + "\n")
print(1.e2 + " " + 08 + " " + 010 + " " + 0x1F + " " + 1.5e+2 + " " + (1, 2, 3) + "\n")
enum E { A, B = 10, C }
print(E.A + " " + E.B + " " + E.C + "\n")
n <- 1
n++
print(n + "\n")
local free = 1
function bump() : (free) {
  free++
  return free
}
print(bump() + " " + free + "\n")
local i = 0, j = 0
for (i = 0, j = 5; i < 3; i++, j--) {}
print(i + " " + j + "\n")
if (1) print("a")
else print("b")
print("\n")
