// Recursion deeper than any fixed frame count works (depth is bounded only by a large reservation).
function depth(n) {
  if (n == 0) return 0
  return 1 + depth(n - 1)
}
print(depth(10000) + "\n")
print(depth(100000) + "\n")
