// The release's array sample with n = 2000: n passes adding one array into another, back to front.
local n = 2000, i, k
local x = []; x.resize(n)
local y = []; y.resize(n)
for (i = 0; i < n; i += 1) {
  x[i] = i + 1
  y[i] = 0
}
for (k = 0; k < n; k += 1) {
  for (i = n - 1; i >= 0; i -= 1) {
    y[i] = y[i] + x[i]
  }
}
print(y[0] + " " + y[n - 1] + "\n")
