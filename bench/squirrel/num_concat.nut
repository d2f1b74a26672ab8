// 1 million strings made of numbers and text, their lengths summed.
local n = 0
for (local i = 0; i < 1000000; i++) {
  local s = "item" + i + ":" + (i * 3)
  n += s.len()
}
print(n + "\n")
