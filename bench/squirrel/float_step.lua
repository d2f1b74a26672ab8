-- 12 million steps of float arithmetic: a multiply-add, a compare and a reset above 1000.
local x, resets = 0.0, 0
for i = 1, 12000000 do
  x = x * 1.000001 + 0.5
  if x > 1000.0 then
    x = 0.0
    resets = resets + 1
  end
end
print(resets)
