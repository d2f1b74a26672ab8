// A closure over a free variable called in a loop, 5 million calls.
local scale = 3
local step = function(v) : (scale) { return (v * scale + 1) & 0xFFFF }
local h = 0
for (local i = 0; i < 5000000; i++) h = step(h + i)
print(h + "\n")
