-- A step by compound assignment, a parenthesised sum and a modulo by a constant, 20 million rounds.
local s = 0
for i = 0, 19999999 do
  s = (s + (i & 255) * 3) % 1000003
end
print(s)
