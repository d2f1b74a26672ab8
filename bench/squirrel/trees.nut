// 20,000 parent/child trees with back links, dropped in batches of 1,000 with a collection after each.
class Node {
  owner = null
  children = null
  constructor(p) {
    owner = p
    children = []
    if (p) p.children.append(this)
  }
}
local sum = 0
for (local batch = 0; batch < 20; batch += 1) {
  local keep = []
  for (local i = 0; i < 1000; i += 1) {
    local root = Node(null)
    for (local k = 0; k < 8; k += 1) Node(root).children.append({ up = root, tag = k })
    keep.append(root)
    sum += root.children.len()
  }
  keep = null
  collectgarbage()
}
print(sum + "\n")
