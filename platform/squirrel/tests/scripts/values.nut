// Comparisons with null, conversions, and metamethod errors as 2.2 reports them.
print((null > 0) + " " + (0 > null) + " " + (null < "a") + " " + (null < []) + "\n")
print(true.tofloat() + " " + true.tointeger() + " " + "-1.5e2".tointeger() + " " + "0x10".tofloat() + " " + "12abc".tointeger() + "\n")
try { "abc".tointeger() } catch (e) print(e + "\n")
print("abc".slice() + " " + "abc".slice(1) + " " + [1, 2].slice().len() + "\n")
print(null + "\n")
class C { function _add(o) { throw "inner" } }
try { C() + 1 } catch (e) print(e + "\n")
class D { function _get(k) { throw "no " + k } }
try { D().missing } catch (e) print(e + "\n")
try { 1 < "a" } catch (e) print(e + "\n")
try { {} < 1.5 } catch (e) print(e + "\n")
try { [1].insert("a", 1) } catch (e) print(e + "\n")
try { [3, 1].sort(1) } catch (e) print(e + "\n")
try { "a".find(1) } catch (e) print(e + "\n")
