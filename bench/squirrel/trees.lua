-- 20,000 parent/child trees with back links, dropped in batches of 1,000 with a collection after each.
local function node(p)
  local n = { owner = p, children = {} }
  if p then p.children[#p.children + 1] = n end
  return n
end
local sum = 0
for batch = 1, 20 do
  local keep = {}
  for i = 1, 1000 do
    local root = node(nil)
    for k = 0, 7 do
      local c = node(root)
      c.children[#c.children + 1] = { up = root, tag = k }
    end
    keep[#keep + 1] = root
    sum = sum + #root.children
  end
  keep = nil
  collectgarbage()
end
print(sum)
