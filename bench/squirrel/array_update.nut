// Compound assignment to array elements picked by a masked index, 20 million rounds.
local a = array(1024, 0)
for (local i = 0; i < 20000000; i += 1) {
  a[i & 1023] += i % 7
}
local s = 0
foreach (v in a) s = (s + v) % 1000003
print(s + "\n")
