// rawget, rawset and rawdelete touch a table's own slots only: never a delegate's slot or metamethod.
local proto = { shared = "proto", function _get(k) { return "get " + k } }
local t = delegate proto : { own = 1 }
t.rawset("shared", "own copy")
print(t.shared + " " + proto.shared + " " + t.rawget("shared") + "\n")
try { print(t.rawget("nothere") + "\n") } catch (e) { print("rawget missing: " + e + "\n") }
local t2 = delegate proto : {}
try { print(t2.rawget("shared") + "\n") } catch (e) { print("rawget delegate's: " + e + "\n") }
print(t2.rawin("shared") + " " + ("shared" in t2) + "\n")
print(t2.nothere + "\n")
::log <- []
local hooks = {
  function _newslot(k, v) { ::log.append("newslot " + k); rawset(k, v) }
  function _set(k, v) { ::log.append("set " + k); throw null }
  function _delslot(k) { ::log.append("delslot " + k); rawdelete(k) }
}
local t3 = delegate hooks : {}
t3.a <- 1
t3.rawset("b", 2)
t3.rawset("a", 3)
print(t3.a + " " + t3.b + " " + t3.len() + "\n")
delete t3.a
print(t3.rawdelete("b") + " " + t3.len() + "\n")
try { t3.rawdelete("zz") } catch (e) { print("rawdelete missing: " + e + "\n") }
foreach (l in log) print(l + "\n")
local cls = class { x = 1 }
local inst = cls()
try { print(inst.rawget("x") + "\n") } catch (e) { print("instance rawget: " + e + "\n") }
try { inst.rawset("x", 5); print(inst.x + "\n") } catch (e) { print("instance rawset: " + e + "\n") }
try { print(cls.rawget("x") + "\n") } catch (e) { print("class rawget: " + e + "\n") }
try { local e = {}; e.rawset(null, 1) } catch (e) { print(e + "\n") }
try { local e = {}; e.rawget(null) } catch (e) { print(e + "\n") }
local w = {}
local t = { r = w.weakref() }
print(typeof t.rawget("r") + "\n")
local d = delegate { x = 1 } : {}
d.rawset("x", 2)
print(d.x + " " + d.parent.x + " " + d.rawdelete("x") + " " + d.x + "\n")
print(d.rawdelete("zz") + "\n")
