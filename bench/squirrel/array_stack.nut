// An array used as a stack: 6 million pushes, popped sixteen at a time.
local stack = [], s = 0
for (local i = 0; i < 6000000; i++) {
  stack.push(i & 0xFF)
  if ((i & 15) == 15) {
    while (stack.len() > 0) s = (s + stack.pop()) & 0xFFFFFF
  }
}
print(s + "\n")
