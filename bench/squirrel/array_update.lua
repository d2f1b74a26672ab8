-- Compound assignment to array elements picked by a masked index, 20 million rounds.
local a = {}
for i = 1, 1024 do a[i] = 0 end
for i = 0, 19999999 do
  local k = (i & 1023) + 1
  a[k] = a[k] + i % 7
end
local s = 0
for _, v in ipairs(a) do s = (s + v) % 1000003 end
print(s)
