-- 3 million calls of a closure over a free variable, its results pushed on an array used as a
-- stack and popped eight at a time.
local scale = 3
local step = function(v) return (v * scale + 1) & 0xFFFF end
local stack, s = {}, 0
for i = 0, 2999999 do
  stack[#stack + 1] = step(i)
  if (i & 7) == 7 then
    while #stack > 0 do s = (s + table.remove(stack)) & 0xFFFFFF end
  end
end
print(s)
