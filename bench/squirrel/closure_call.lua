-- A closure over a free variable called in a loop, 5 million calls.
local scale = 3
local step = function(v) return (v * scale + 1) & 0xFFFF end
local h = 0
for i = 0, 4999999 do h = step(h + i) end
print(h)
