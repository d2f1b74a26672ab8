// What error reports and stack infos show: foreach's hidden locals, a report at each native call
// an error crosses, a script's or chunk's own frame under `return f()`, the line a statement
// starts on for calls with function literals over several lines, and a thread called with the
// wrong number of arguments.
function overArray() {
  local total = 0
  foreach (i, v in [10, 20, 30]) { total += v; if (i == 1) throw "in array loop" }
}
function overString() {
  foreach (c in "abc") { local code = c; if (c == 'b') throw "in string loop" }
}
function nested() {
  foreach (x in [1, 2]) foreach (y in [3, 4]) if (y == 4) throw "in nested loop"
}
foreach (f in [overArray, overString, nested]) {
  try { f.call(this) } catch (e) print("caught " + e + "\n")
}

function thrower() { local t = 1; throw "boom" }
function viaCall() { local c = 2; return thrower.call(this) }
function viaAcall() { local o = 3; return viaCall.acall([this]) }
try { viaAcall() } catch (e) print("caught " + e + "\n")
function crossings() { return viaAcall() }
try { crossings.pcall(this) } catch (e) print("caught " + e + "\n")

::fail <- function() { local here = "fail"; throw "from the chunk's call" }
local chunk = compilestring("local q = 1\nreturn ::fail()\n", "chunk")
try { chunk.call(this) } catch (e) print("caught " + e + "\n")
::frames <- function() { local s = ""; for (local k = 1; getstackinfos(k); k++) s += getstackinfos(k).func + "@" + getstackinfos(k).line + " "; return s }
print(compilestring("local q = 1\nreturn ::frames()\n", "chunk")() + "\n")
function viaReturn() { return ::frames() }
print(viaReturn() + "\n")

function run(f) { return f() }
function callerLine() { return getstackinfos(2).line }
print(run(function() {
  return callerLine()
}) + "\n")
local sum = run(function() {
  local x = 1
  return x
}) + getstackinfos(1).line
print(sum + "\n")
function firstOfTwo(f, g) { return getstackinfos(1).line }
print(firstOfTwo(function() {
  return 1
}, 5) + "\n")
function fails(f) { throw "x" }
function failsOverLines() {
  fails(function() {
    return 2
  })
}
try { failsOverLines.call(this) } catch (e) print("caught " + e + "\n")
class Locked { count = 0 }
function Locked::early() {
  return getstackinfos(1).line
}
print(Locked().early() + "\n")
function addLate() {
  function Locked::added() {
    return 1
  }
}
try { addLate.call(this) } catch (e) print("caught " + e + "\n")

function body(a) { local b = 1; throw "in thread" }
try { newthread(body).call(1) } catch (e) print("caught " + e + "\n")
try { newthread(body).call() } catch (e) print("caught " + e + "\n")
try { newthread(body).call(1, 2, 3) } catch (e) print("caught " + e + "\n")

// The hidden locals are among a frame's locals in its stack infos too.
function loopLocals() {
  foreach (k, v in { a = 1 }) {
    local names = []
    foreach (name, value in getstackinfos(1).locals) names.append(name)
    names.sort()
    local s = ""
    foreach (n in names) s += n + " "
    print(s + "\n")
  }
  foreach (v in "x") {
    local info = getstackinfos(1).locals
    print(("@INDEX@" in info) + " " + ("@ITERATOR@" in info) + " " + info["@INDEX@"] + "\n")
  }
}
loopLocals()
// The script's own `return f()` keeps the script's frame too.
::showFrames <- function() { print(::frames() + "\n") }
return ::showFrames()
