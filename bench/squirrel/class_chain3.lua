-- A three-level chain of methods, each calling its base's through the base class, 2 million calls.
A = {}
A.__index = A
function A.step(self, d) return (d + self.n) & 0xFFFF end
B = setmetatable({}, {__index = A})
B.__index = B
function B.step(self, d) return A.step(self, d) * 2 end
C = setmetatable({}, {__index = B})
C.__index = C
function C.new() return setmetatable({n = 1}, C) end
function C.step(self, d) return B.step(self, d) + 3 end
local c, s = C.new(), 0
for i = 0, 1999999 do s = (s + c:step(i)) & 0xFFFFF end
print(s)
