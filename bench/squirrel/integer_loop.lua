-- 20 million rounds of integer arithmetic: add, multiply, divide, modulo, bitwise, shifts, comparisons.
local s, odd = 0, 0
for i = 0, 19999999 do
  s = (s + i * 3 + (i ~ (i >> 3)) % 1000 + i // 7) & 0xFFFFFFF
  if (i & 15) == 1 then odd = odd + 1 end
end
print(s .. " " .. odd)
