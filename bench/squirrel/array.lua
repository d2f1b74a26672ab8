-- The release's array sample with n = 2000: n passes adding one array into another, back to front.
local n = 2000
local x, y = {}, {}
for i = 1, n do
  x[i] = i
  y[i] = 0
end
for k = 1, n do
  for i = n, 1, -1 do
    y[i] = y[i] + x[i]
  end
end
print(y[1] .. " " .. y[n])
