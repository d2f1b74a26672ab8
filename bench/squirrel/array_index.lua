-- Array elements read and written by computed indexes, `a[k] = (a[1023 - k] + i) & 0xFFFF`, 10 million rounds.
local a = {}
for i = 0, 1023 do a[i] = 0 end
for i = 0, 9999999 do
  local k = i & 1023
  a[k] = (a[1023 - k] + i) & 0xFFFF
end
local s = 0
for i = 0, 1023 do s = (s + a[i]) % 1000003 end
print(s)
