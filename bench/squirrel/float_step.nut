// 12 million steps of float arithmetic: a multiply-add, a compare and a reset above 1000.
local x = 0.0, resets = 0
for (local i = 0; i < 12000000; i++) {
  x = x * 1.000001 + 0.5
  if (x > 1000.0) {
    x = 0.0
    resets++
  }
}
print(resets + "\n")
