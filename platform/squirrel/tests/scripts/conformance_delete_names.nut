// `delete name` without a dot deletes the slot of `this`; locals, parameters, free variables and
// constants cannot be deleted.
::flag <- 1
print((delete flag) + " " + ("flag" in getroottable()) + "\n")
local holder = {
  a = 1, b = 2
  function drop() { local gone = delete a; return gone + " " + ("a" in this) + " " + ("b" in this) }
}
print(holder.drop() + "\n")
class Owner { x = 1; function drop() { delete x } }
try { Owner().drop() } catch (e) print(e + "\n")
try { delete nowhere } catch (e) print(e + "\n")
local other = { function drop() { delete missing } }
try { other.drop() } catch (e) print(e + "\n")
local withDelegate = delegate { function _delslot(k) { print("_delslot " + k + "\n") } } : { q = 1, function drop() { delete q } }
withDelegate.drop()
foreach (source in ["local x = 1; delete x", "function f(a) { delete a }", "local n = 1; local f = function() : (n) { delete n }",
                    "enum E { A } delete E.A", "delete this", "delete (1)", "function g() {} delete g()"]) {
  try { compilestring(source); print("compiled\n") } catch (e) { print(e + "\n") }
}
