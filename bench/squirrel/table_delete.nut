// Slots added and deleted in a sliding window of 64 keys, by integer and by string key, 1 million rounds.
local t = {}, u = {}, s = 0
local names = []
for (local i = 0; i < 128; i++) names.append("k" + i)
for (local i = 0; i < 1000000; i++) {
  t[i] <- i
  u[names[i & 127]] <- i
  if (i >= 64) {
    s = (s + delete t[i - 64]) & 0xFFFFF
    s = (s + delete u[names[(i - 64) & 127]]) & 0xFFFFF
  }
}
print(s + "\n")
