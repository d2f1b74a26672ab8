-- Two nested integer loops around one step, `s = (s + (i ^ j)) & 0xFFFF`, 4000 x 4000 rounds.
local s = 0
for i = 0, 3999 do
  for j = 0, 3999 do
    s = (s + (i ~ j)) & 0xFFFF
  end
end
print(s)
