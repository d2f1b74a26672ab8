// _newmember places the members a derived class declares; _inherited receives the attributes.
class B {
  function _newmember(k, v, attrs) {
    print("newmember " + k + " " + typeof this + " " + typeof attrs + "\n")
  }
}
class C extends B {
  q = 1
  </ x = 1 /> w = 2
  static s = 3
  function f() {}
}
print(("q" in C) + " " + ("f" in C) + "\n")
B.later <- 1
print(B.later + "\n")
class P { static function _inherited(attr) { print("inherited " + typeof attr + "\n") } }
class Q extends P </ x = 1 /> {}
class R extends P {}
