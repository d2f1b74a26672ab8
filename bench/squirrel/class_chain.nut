// A derived method calling its base's through the base class, `A.step(d) + 1`, 3 million calls.
class A {
  n = 0
  function step(d) { return (d * 3 + n) & 0xFFFF }
}
class B extends A {
  function step(d) { return A.step(d) + 1 }
}
local b = B(), s = 0
for (local i = 0; i < 3000000; i++) s = (s + b.step(i)) & 0xFFFFF
print(s + "\n")
