-- Slots added and deleted in a sliding window of 64 keys, by integer and by string key, 1 million rounds.
local t, u, s = {}, {}, 0
local names = {}
for i = 0, 127 do names[i] = "k" .. i end
for i = 0, 999999 do
  t[i] = i
  u[names[i & 127]] = i
  if i >= 64 then
    local k = i - 64
    s = (s + t[k]) & 0xFFFFF
    t[k] = nil
    local n = names[k & 127]
    s = (s + u[n]) & 0xFFFFF
    u[n] = nil
  end
end
print(s)
