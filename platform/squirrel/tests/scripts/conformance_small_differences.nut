// What a script sees of smaller things, as 2.2.4 has them: enum names, parent of other values,
// find at the end, and the words of slice, vargv and _nexti errors.
enum Color { Red, Green = 5 }
function check(name, f) { try { print(name + ": " + f() + "\n") } catch (e) { print(name + ": error " + e + "\n") } }
check("typeof enum", function() { try { return compilestring("return typeof Color")() } catch (e) { return "compile " + e } })
check("missing enum member", function() { try { return compilestring("return Color.Blue")() } catch (e) { return "compile " + e } })
check("enum member", function() { return Color.Green })
check("int parent", function() { return (5).parent })
check("string parent", function() { return "s".parent })
check("array parent", function() { return [].parent })
check("null parent", function() { local n = null; return n.parent })
check("instance parent", function() { class Q {} return Q().parent })
check("find empty at end", function() { return "abc".find("", 3) })
check("find empty at 1", function() { return "abc".find("", 1) })
check("find empty", function() { return "abc".find("") })
check("find past end", function() { return "abc".find("a", 4) })
check("find negative", function() { return "abc".find("a", -1) })
check("slice out", function() { return "abc".slice(1, 5) })
check("slice reversed", function() { return "abc".slice(2, 1) })
check("array slice out", function() { return [1, 2].slice(0, 3) })
check("array slice reversed", function() { return [1, 2, 3].slice(2, 1) })
check("slice negative end", function() { return "abcd".slice(1, -1) })
check("slice start -1", function() { return "abcd".slice(-1) })
function va(...) { return vargv[5] }
check("vargv out", function() { return va(1) })
function vs(...) { return vargv["x"] }
check("vargv string", function() { return vs(1) })
function vn(...) { return vargv[-1] }
check("vargv negative", function() { return vn(1) })
function vf(...) { return vargv[0.5] }
check("vargv float", function() { return vf(1) })
function nov() { return vargv[0] }
check("vargv none", function() { return nov() })
class NI { function _nexti(p) { throw "nexti broke" } }
check("nexti throws", function() { foreach (k in NI()) {} return "x" })
class NI2 { function _nexti(p) { return p == null ? "k" : null } }
check("nexti get missing", function() { local s = ""; foreach (k, v in NI2()) s += k + v; return s })
class NI3 { function _nexti() { return null } }
check("nexti wrong params", function() { foreach (k in NI3()) {} return "ok" })
check("array slice start past", function() { return [1, 2].slice(3).len() })
check("string slice start past", function() { return "ab".slice(3) })
check("empty find empty", function() { return "".find("") })
check("find past empty", function() { return "abc".find("c", 2) })
function vn(...) { return vargv[null] }
check("vargv null", function() { return vn(1) })
function vt(...) { return vargv[{}] }
check("vargv table", function() { return vt(1) })
check("class parent", function() { class P {} class Q extends P {} return Q.parent == P })
check("table parent", function() { return {}.parent })
check("closure parent", function() { return check.parent })
check("string slice neg", function() { return "ab".slice(-1, 1) })
