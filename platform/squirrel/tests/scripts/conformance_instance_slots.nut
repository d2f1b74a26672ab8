// `<-` and `delete` on a class instance go through its class's _newslot and _delslot; without them,
// or when they fail, the instance refuses with 2.2's words.
class Bag {
  extra = null
  constructor() { extra = {} }
  function _newslot(k, v) { print("newslot " + k + "=" + v + "\n"); extra[k] <- v }
  function _delslot(k) { print("delslot " + k + "\n"); return delete extra[k] }
  function _get(k) { if (k in extra) return extra[k]; throw null }
}
local b = Bag()
b.colour <- "red"
print(b.colour + "\n")
print((delete b.colour) + "\n")
try { print(b.colour + "\n") } catch (e) { print(e + "\n") }
b.extra <- 5
print(typeof b.extra + "\n")
try { delete b.extra } catch (e) { print(e + "\n") }
class Plain { x = 1 }
local p = Plain()
try { p.y <- 2 } catch (e) { print(e + "\n") }
try { delete p.x } catch (e) { print(e + "\n") }
try { delete p.nope } catch (e) { print(e + "\n") }
class Thrower { function _newslot(k, v) { throw "no new " + k } function _delslot(k) { throw "no delete " + k } }
local t = Thrower()
try { t.a <- 1 } catch (e) { print(e + "\n") }
try { delete t.a } catch (e) { print(e + "\n") }
try { print((delete b.missing) + "\n") } catch (e) { print(e + "\n") }
class Derived extends Bag {}
local d = Derived()
d.size <- 3
print(d.size + " " + (delete d.size) + "\n")
