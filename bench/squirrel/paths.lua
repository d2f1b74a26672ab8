-- Lattice paths through a 13 x 12 grid by a global recursive function of two arguments.
function paths(a, b)
  if a == 0 or b == 0 then return 1 end
  return paths(a - 1, b) + paths(a, b - 1)
end
print(paths(13, 12))
