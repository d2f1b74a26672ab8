-- A generator yielding 3 million integers, summed by a foreach.
local function ints(n)
  return coroutine.wrap(function() for i = 0, n - 1 do coroutine.yield(i) end end)
end
local s = 0
for v in ints(3000000) do s = (s + v) & 0xFFFFFF end
print(s)
