-- A derived method calling its base's through the base class, `A.step(d) + 1`, 3 million calls.
A = {}
A.__index = A
function A.new() return setmetatable({n = 0}, A) end
function A.step(self, d) return (d * 3 + self.n) & 0xFFFF end
B = setmetatable({}, {__index = A})
B.__index = B
function B.new() return setmetatable({n = 0}, B) end
function B.step(self, d) return A.step(self, d) + 1 end
local b, s = B.new(), 0
for i = 0, 2999999 do s = (s + b:step(i)) & 0xFFFFF end
print(s)
