-- A global function of two arguments called from a method, 5 million calls.
function mix(a, b)
  return (a * 31 + b) & 0xFFFFF
end
local Mixer = {}
Mixer.__index = Mixer
function Mixer.new() return setmetatable({seed = 7}, Mixer) end
function Mixer:run(n)
  local h = self.seed
  for i = 0, n - 1 do h = mix(h, i) end
  return h
end
print(Mixer.new():run(5000000))
