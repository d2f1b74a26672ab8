-- 2 million characters appended one by one to a string begun again at 64, the lengths summed.
local s, n = "", 0
local letters = "abcdefghijklmnopqrstuvwxyz"
for i = 0, 1999999 do
  s = s .. letters:sub(i % 26 + 1, i % 26 + 1)
  if #s == 64 then
    n = n + #s
    s = ""
  end
end
print(n)
