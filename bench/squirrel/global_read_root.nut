// A global read through the root table, `::kStep`, in a method, 10 million reads: the same loop as
// global_read written so that it looks nowhere else.
kStep <- 3
class Counter {
  n = 0
  function run(count) {
    local s = 0
    for (local i = 0; i < count; i++) s = (s + ::kStep) & 0xFFFFF
    return s
  }
}
print(Counter().run(10000000) + "\n")
