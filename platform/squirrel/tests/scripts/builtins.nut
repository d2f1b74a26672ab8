// bindenv, getinfos, setdebughook, dummy and the size constants.
print(_charsize_ + " " + _intsize_ + " " + _floatsize_ + " " + _version_ + "\n")
print(typeof dummy() + "\n")
local env = { x = 7 }
local f = function() { return this.x }.bindenv(env)
print(f() + "\n")
local g = function(a, b = 2) { return a }.getinfos()
print(g.name + " " + g.native + " " + g.varargs + " " + g.src + "\n")
foreach (i, p in g.parameters) print(i + ":" + p + " ")
print("\n")
function vf(a, ...) {}
print(vf.getinfos().name + " " + vf.getinfos().varargs + " " + vf.getinfos().parameters.len() + "\n")
local h = print.getinfos()
print(h.name + " " + h.native + " " + h.paramscheck + " " + h.typecheck + "\n")
function hook(type, src, line, fn) { ::print(type.tochar() + " " + src + " " + line + " " + fn + "\n") }
function traced(x) {
  local y = x + 1
  return y
}
setdebughook(hook)
traced(1)
setdebughook(null)
enabledebuginfo(true)
local code = compilestring("local a = 1\nlocal b = a\n::traced(2)\n", "compiled")
setdebughook(hook)
code()
setdebughook(null)
enabledebuginfo(false)
