// A three-level chain of methods, each calling its base's through the base class, 2 million calls.
class A {
  n = 1
  function step(d) { return (d + n) & 0xFFFF }
}
class B extends A {
  function step(d) { return A.step(d) * 2 }
}
class C extends B {
  function step(d) { return B.step(d) + 3 }
}
local c = C(), s = 0
for (local i = 0; i < 2000000; i++) s = (s + c.step(i)) & 0xFFFFF
print(s + "\n")
