// An assignment to a local is the local itself where an operator reads it, as 2.2.4 runs it: the
// operator reads the local when it runs, after its other operand, so `(c = 1) + (c = 5)` is 10.
// A comma expression ending in a local is the local too. A compound assignment, `++`, a unary
// operator or a ternary gives a copy of the value.
local c = 0
print("both assigned: " + ((c = 1) + (c = 5)) + " " + c + "\n")
local a = 0
print("product: " + ((a = 3) * (a = 4)) + "\n")
a = 1
print("comma left: " + ((0, a) + (a = 5)) + "\n")
a = 1
local b = 2
print("assigned from a local: " + ((a = b) - (b = 9, a = 100)) + "\n")
a = 1
print("inside a product: " + (a - (a = 2) * (a = 3)) + "\n")
a = 0
print("chain: " + ((a = 1) + (a = 2) + (a = 3)) + "\n")
a = 0
print("comparisons: " + ((a = 3) == (a = 2)) + " " + ((a = 3) < (a = 2)) + " " + ((a = 1) >= (a = 5)) + "\n")
a = "k"
print("in: " + ((a = "x") in (a = {x = 1})) + "\n")
a = 2
print("shift: " + ((a = 1) << (a = 3)) + "\n")
a = 1
print("left alone: " + ((a = 7) + 1) + " " + (1 + (a = 8)) + "\n")
a = 1
print("copies: " + ((a += 1) + (a = 10)) + " ")
a = 1
print(((++a) + (a = 10)) + " ")
a = 1
print(((a++) + (a = 10)) + " ")
a = 2
print((-(a = 2) + (a = 5)) + " ")
a = 2
print(((a ? (a = 2) : 0) + (a = 5)) + "\n")
a = 1
print("and, or: " + ((a = 3) && (a = 2)) + " " + ((a = 0) || (a = 4)) + " " + a + "\n")
a = 1
print("prefix on an assignment: " + (++(a = 5)) + " " + a + " " + (--(0, a)) + " " + a + "\n")
local s = "p"
print("strings: " + ((s = "x") + (s = "y")) + "\n")
function f() {
  local x = 0, y = 0
  return ((x = 2) * (y = 3)) + ((x = 4) + (x = 6))
}
print("in a function: " + f() + "\n")
