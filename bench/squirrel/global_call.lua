-- A global function of two arguments called in a loop, 5 million calls.
function mix(a, b)
  return (a * 31 + b) & 0xFFFFF
end
local h = 7
for i = 0, 4999999 do
  h = mix(h, i)
end
print(h)
