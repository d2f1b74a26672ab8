// A step by compound assignment, a parenthesised sum and a modulo by a constant, 20 million rounds.
local s = 0
for (local i = 0; i < 20000000; i += 1) {
  s = (s + (i & 255) * 3) % 1000003
}
print(s + "\n")
