// A generator yielding 3 million integers, summed by a foreach.
function ints(n) {
  for (local i = 0; i < n; i++) yield i
}
local s = 0
foreach (v in ints(3000000)) s = (s + v) & 0xFFFFFF
print(s + "\n")
