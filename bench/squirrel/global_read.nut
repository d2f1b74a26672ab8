// A global read by its bare name in a method (past `this` to the root table), 10 million reads;
// global_read_root is the same loop written `::kStep`.
kStep <- 3
class Counter {
  n = 0
  function run(count) {
    local s = 0
    for (local i = 0; i < count; i++) s = (s + kStep) & 0xFFFFF
    return s
  }
}
print(Counter().run(10000000) + "\n")
