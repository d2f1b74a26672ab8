// Lattice paths through a 13 x 12 grid by a global recursive function of two arguments.
function paths(a, b) {
  if (a == 0 || b == 0) return 1
  return paths(a - 1, b) + paths(a, b - 1)
}
print(paths(13, 12) + "\n")
