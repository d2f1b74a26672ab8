-- 1 million strings made of numbers and text, their lengths summed.
local n = 0
for i = 0, 999999 do
  local s = "item" .. i .. ":" .. (i * 3)
  n = n + #s
end
print(n)
