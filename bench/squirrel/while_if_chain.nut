// 10 million rounds of a while loop through a chain of ifs on the remainder.
local i = 0, a = 0, b = 0, c = 0, d = 0
while (i < 10000000) {
  local r = i % 7
  if (r == 0) a++
  else if (r < 3) b += r
  else if (r == 5) c += 2
  else d++
  i++
}
print(a + b + c + d + "\n")
