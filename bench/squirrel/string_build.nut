// 2 million characters appended one by one to a string begun again at 64, the lengths summed.
local s = "", n = 0
local letters = "abcdefghijklmnopqrstuvwxyz"
for (local i = 0; i < 2000000; i++) {
  s += letters.slice(i % 26, i % 26 + 1)
  if (s.len() == 64) {
    n += s.len()
    s = ""
  }
}
print(n + "\n")
