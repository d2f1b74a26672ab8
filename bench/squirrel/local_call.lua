-- A function of two arguments held in a local, called in a loop, 5 million calls.
local function run(n)
  local step = function(x, k) return (x * 17 + k) & 0xFFFFF end
  local v = 3
  for k = 0, n - 1 do v = step(v, k) end
  return v
end
print(run(5000000))
