// 20 million rounds of integer arithmetic: add, multiply, divide, modulo, bitwise, shifts, comparisons.
local s = 0, odd = 0
for (local i = 0; i < 20000000; i++) {
  s = (s + i * 3 + (i ^ (i >> 3)) % 1000 + i / 7) & 0xFFFFFFF
  if ((i & 15) == 1) odd += 1
}
print(s + " " + odd + "\n")
