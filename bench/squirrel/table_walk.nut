// Walks over a table of named slots: the foreach step over a table.
local t = {}
for (local i = 0; i < 1000; i++) t["k" + i] <- i
local sum = 0
for (local round = 0; round < 4000; round++)
  foreach (k, v in t) sum = (sum + v) & 0xFFFFFF
print(sum + "\n")
