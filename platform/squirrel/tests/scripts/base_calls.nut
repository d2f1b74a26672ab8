// A base class's constructor and methods are called through the class: the call keeps `this`.
// `base` is an ordinary name.
class A {
  v = "unset"
  constructor(x) { v = x }
  function describe() { return "A:" + v }
  static function kind() { return typeof this }
}
class B extends A {
  constructor() { A.constructor("set") }
  function describe() { return "B>" + A.describe() }
}
local b = B()
print(b.v + " " + b.describe() + "\n")
print(A.kind() + "\n")
print(typeof A.getattributes(null) + "\n")
local base = 1
print(base + "\n")
