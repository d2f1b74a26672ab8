// "Native stack overflow" is raised at the depth 2.2.4 raises it: native calls and the script
// calls they make count together.
seterrorhandler(function(e) {})
function rec(n) { ::depth <- n; return rec.call(this, n + 1) }
try { rec(0) } catch (e) { print(e + " at " + ::depth + "\n") }
function rec2(n) { ::depth <- n; [1, 2].sort(function(x, y):(n) { rec2(n + 1); return 0 }) }
try { rec2(0) } catch (e) { print(e + " at " + ::depth + "\n") }
// At the deepest nesting scripts reach through natives, a native call still works where 2.2.4
// lets it.
function probe(n) { try { [].len(); ::native <- n } catch (e) {} }
function viaCall(n) { ::depth <- n; probe(n); return viaCall.call(this, n + 1) }
try { viaCall(0) } catch (e) { print("call: " + e + " at " + ::depth + ", natives to " + ::native + "\n") }
class Deep { n = 0; constructor(k) { n = k } function _add(o) { ::depth <- n; probe(n); return Deep(n + 1) + o } }
try { Deep(0) + 1 } catch (e) { print("metamethod: " + e + " at " + ::depth + ", natives to " + ::native + "\n") }
class Named { n = 0; constructor(k) { n = k } function _tostring() { ::depth <- n; probe(n); return Named(n + 1).tostring() } }
::native <- -1
try { Named(0).tostring(); print("tostring: at " + ::depth + ", natives to " + ::native + "\n") } catch (e) { print("tostring: " + e + " at " + ::depth + ", natives to " + ::native + "\n") }
// A _get that recurses through `this` ends where 2.2.4's does.
class Getter { function _get(k) { ::depth <- ::depth + 1; return this[k + "x"] } }
::depth <- 0
try { Getter().a } catch (e) { print("_get: " + e + " at " + ::depth + "\n") }
class Counted { function _get(k) { ::depth <- ::depth + 1; return k.len() > 0 ? this[k + "x"] : 0 } }
::depth <- 0
try { print("_get with a native: " + Counted().a + "\n") } catch (e) { print("_get with a native: " + e + " at " + ::depth + "\n") }
