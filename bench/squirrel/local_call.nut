// A function of two arguments held in a local, called in a loop, 5 million calls.
function run(n) {
  local step = function(x, k) { return (x * 17 + k) & 0xFFFFF }
  local v = 3
  for (local k = 0; k < n; k++) v = step(v, k)
  return v
}
print(run(5000000) + "\n")
