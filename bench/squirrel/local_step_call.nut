// A one-line function of one argument held in a local, called in a loop, 8 million calls.
local step = function(x) { return (x + 5) & 0xFFFF }
local v = 1
for (local i = 0; i < 8000000; i++) v = step(v)
print(v + "\n")
