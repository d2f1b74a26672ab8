-- A one-line function of one argument held in a local, called in a loop, 8 million calls.
local step = function(x) return (x + 5) & 0xFFFF end
local v = 1
for i = 0, 7999999 do v = step(v) end
print(v)
