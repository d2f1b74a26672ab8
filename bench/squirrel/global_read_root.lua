-- A global read through the globals table in a method, 10 million reads: the same loop as
-- global_read.
kStep = 3
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({n = 0}, Counter) end
function Counter:run(count)
  local s = 0
  for i = 0, count - 1 do s = (s + _ENV.kStep) & 0xFFFFF end
  return s
end
print(Counter.new():run(10000000))
