-- An instance's field read and written back by name, `p.x = p.x + 3`, 10 million rounds.
local Point = {}
Point.__index = Point
function Point.new() return setmetatable({x = 0, y = 1}, Point) end
local p = Point.new()
for i = 0, 9999999 do
  p.x = p.x + 3
  if p.x > 1000000 then p.x = p.x - 1000000 end
end
print(p.x .. " " .. p.y)
