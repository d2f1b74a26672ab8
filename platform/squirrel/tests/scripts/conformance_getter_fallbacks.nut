// A _get that fails (whatever it throws) leaves an instance its default methods; a table looks in
// its delegates' slots and the default methods of tables before any _get. Along a chain of
// delegates each level whose own delegate has a _get is asked, the deepest first, with that level
// as `this`; _set goes the same way.
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
foreach (thrown in [null, "mine", 5]) {
  local getter = function(k) : (thrown) { throw thrown }
  local Computed = class { _get = getter; x = 1 }
  local a = Computed()
  attempt("getclass " + typeof thrown, function() : (a, Computed) { return a.getclass() == Computed })
  attempt("weakref " + typeof thrown, function() : (a) { return typeof a.weakref() })
  attempt("tostring " + typeof thrown, function() : (a) { return a.tostring().slice(0, 9) })
  attempt("field " + typeof thrown, function() : (a) { return a.x })
  attempt("missing " + typeof thrown, function() : (a) { return a.zz })
  attempt("in " + typeof thrown, function() : (a) { return ("getclass" in a) + " " + ("x" in a) })
  local t = delegate { _get = getter } : { y = 1 }
  attempt("table len " + typeof thrown, function() : (t) { return t.len() })
  attempt("table missing " + typeof thrown, function() : (t) { return t.zz })
}

// The usual computed property: an _add reaching the class through getclass().
class Vec {
  n = 0
  constructor(v) { n = v }
  function _get(k) { if (k == "twice") return n * 2; throw null }
  function _add(o) { return getclass()(n + o.n) }
}
local v = Vec(2) + Vec(3)
print(v.n + " " + v.twice + " " + (v.getclass() == Vec) + "\n")

class Shadow { function _get(k) { return "get " + k } }
attempt("getter before methods", function() { return Shadow().getclass })
local shadowed = delegate { _get = function(k) { return "get " + k } } : {}
attempt("table methods before getter", function() : (shadowed) { return typeof shadowed.len })
attempt("table getter", function() : (shadowed) { return shadowed.zz })

local named = function(name) {
  return function(k) : (name) { if (k == "skip" + name) throw null; return name + " " + k + " on " + this.mark }
}
local deep = { _get = named("deep"), mark = "deep" }
local middle = delegate deep : { _get = named("middle"), mark = "middle" }
local top = delegate middle : { mark = "top" }
attempt("chain", function() : (top) { return top.zz })
attempt("chain skips deep", function() : (top) { return top.skipdeep })
attempt("chain skips middle", function() : (top) { return top.skipmiddle })
attempt("chain method", function() : (top) { return typeof top.len })
local far = delegate (delegate { _get = named("far"), mark = "far" } : { mark = "near" }) : { mark = "outer" }
attempt("chain far", function() : (far) { return far.zz })

local setter = function(name) {
  return function(k, v) : (name) { if (k == "skip" + name) throw null; ::print(name + " sets " + k + " on " + this.mark + "\n") }
}
local sdeep = { _set = setter("deep"), mark = "deep" }
local smiddle = delegate sdeep : { _set = setter("middle"), mark = "middle" }
local stop = delegate smiddle : { mark = "top" }
attempt("set chain", function() : (stop) { stop.zz = 1; return "set" })
attempt("set chain skips deep", function() : (stop) { stop.skipdeep = 1; return "set" })
attempt("set chain skips middle", function() : (stop) { stop.skipmiddle = 1; return "set" })

// Other metamethods of a table come from its own delegate only.
local ops = { function _add(o) { return "added" }, function _tostring() { return "text" } }
local near = delegate ops : {}
local outer = delegate near : {}
attempt("own delegate add", function() : (near) { return near + 1 })
attempt("delegate's delegate add", function() : (outer) { return outer + 1 })
attempt("delegate's delegate tostring", function() : (outer) { return outer.tostring().slice(0, 6) })
