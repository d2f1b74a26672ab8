-- 10 million rounds of a while loop through a chain of ifs on the remainder.
local i, a, b, c, d = 0, 0, 0, 0, 0
while i < 10000000 do
  local r = i % 7
  if r == 0 then a = a + 1
  elseif r < 3 then b = b + r
  elseif r == 5 then c = c + 2
  else d = d + 1 end
  i = i + 1
end
print(a + b + c + d)
