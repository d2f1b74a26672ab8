// Two nested integer loops around one step, `s = (s + (i ^ j)) & 0xFFFF`, 4000 x 4000 rounds.
local s = 0
for (local i = 0; i < 4000; i++) {
  for (local j = 0; j < 4000; j++) {
    s = (s + (i ^ j)) & 0xFFFF
  }
}
print(s + "\n")
