// The line an error report, a trap and getstackinfos name for a frame: errors raised in the
// middle of long functions after steps run together, inside metamethods (the caller's line), and
// on the statements after calls.
function long(t) {
  local a = 1, b = 2, s = 0
  for (local i = 0; i < 10; i++) s = (s + i * 3) % 7
  a = a + b
  b = a * 3.5
  t.x = t.x + a
  local k = "x"
  t[k] += 1
  return t.y + s
}
try { long.call(this, {x = 1}) } catch (e) print("caught " + e + "\n")

function steps(v) {
  local n = 0
  while (n < 3) n += 1
  local f = 1.5 * n
  local w = -v
  return w
}
try { steps.call(this, {}) } catch (e) print("caught " + e + "\n")

function lineOfCaller() { return getstackinfos(3).line }
local probe = delegate {
  _get = function(k) { return ::lineOfCaller() }
  _set = function(k, v) { print("set " + k + " from line " + ::lineOfCaller() + "\n") }
} : {}
function reads(o) {
  local a = 1
  a += 2
  local l = o.nothere
  return l
}
print("read at line " + reads(probe) + "\n")
probe.byName <- function() {
  local a = ::print("")
  a = 2
  return nothere
}
print("read by name at line " + probe.byName() + "\n")
function writes(o) {
  local a = 1
  a *= 3
  o.nothere = a
}
try { writes.call(this, probe) } catch (e) print("caught " + e + "\n")

class Vec {
  x = 0
  constructor(v) { x = v }
  function _unm() { return ::getstackinfos(2).line }
  function _add(o) { throw "no adding" }
}
function negate() {
  local v = Vec(1)
  local n = 0
  n = n + 1
  return -v
}
print("negated at line " + negate() + "\n")

function helper() { return 1 }
function afterCalls() {
  local a = helper()
  helper()
  local b = a + helper()
  local c = Vec(2) + b
  return c
}
try { afterCalls.call(this) } catch (e) print("caught " + e + "\n")

function named() {
  local s = 0
  helper()
  s = s + 1
  return nosuchname + s
}
try { named.call(this) } catch (e) print("caught " + e + "\n")

function bitwise() {
  local x = 7
  x = x * 2
  local y = ~1.5
}
try { bitwise.call(this) } catch (e) print("caught " + e + "\n")
function whereAmI() {
  local here = getstackinfos(1).line
  helper()
  return here + " " + getstackinfos(1).line
}
print("lines " + whereAmI() + "\n")
