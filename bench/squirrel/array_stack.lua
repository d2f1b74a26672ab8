-- An array used as a stack: 6 million pushes, popped sixteen at a time.
local stack, s = {}, 0
for i = 0, 5999999 do
  stack[#stack + 1] = i & 0xFF
  if (i & 15) == 15 then
    while #stack > 0 do s = (s + table.remove(stack)) & 0xFFFFFF end
  end
end
print(s)
