-- A global read by its bare name in a method, 10 million reads.
kStep = 3
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({n = 0}, Counter) end
function Counter:run(count)
  local s = 0
  for i = 0, count - 1 do s = (s + kStep) & 0xFFFFF end
  return s
end
print(Counter.new():run(10000000))
