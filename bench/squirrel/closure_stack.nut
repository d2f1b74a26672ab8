// 3 million calls of a closure over a free variable, its results pushed on an array used as a
// stack and popped eight at a time.
local scale = 3
local step = function(v) : (scale) { return (v * scale + 1) & 0xFFFF }
local stack = [], s = 0
for (local i = 0; i < 3000000; i++) {
  stack.push(step(i))
  if ((i & 7) == 7) {
    while (stack.len() > 0) s = (s + stack.pop()) & 0xFFFFFF
  }
}
print(s + "\n")
