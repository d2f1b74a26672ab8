// Array elements read and written by computed indexes, `a[k] = (a[1023 - k] + i) & 0xFFFF`, 10 million rounds.
local a = array(1024, 0)
for (local i = 0; i < 10000000; i++) {
  local k = i & 1023
  a[k] = (a[1023 - k] + i) & 0xFFFF
}
local s = 0
foreach (v in a) s = (s + v) % 1000003
print(s + "\n")
