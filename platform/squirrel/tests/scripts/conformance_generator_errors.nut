// A generator resumed by a script runs in the script's own call stack: an error in it is caught
// by the resuming script or reported from inside the generator, and leaves the generator dead.
function failing() { yield "a"; throw "failed" }
local f = failing()
print(resume f + "\n")
try { resume f } catch (e) { print("caught " + e + " " + f.getstatus() + "\n") }
try { resume f } catch (e) { print("caught " + e + "\n") }
local seen = ""
try { foreach (v in failing()) seen += v } catch (e) { print("foreach " + seen + " caught " + e + "\n") }
function inner() { yield 1; yield 2 }
function outer() { foreach (v in inner()) yield v * 10; yield resume inner() }
local all = ""
foreach (i, v in outer()) all += i + ":" + v + " "
print(all + "\n")
function self() { yield resume ::me }
::me <- self()
try { resume ::me } catch (e) { print(e + " " + ::me.getstatus() + "\n") }
function deep(n) { if (n > 0) foreach (v in deep(n - 1)) yield v; yield n }
local count = 0
foreach (v in deep(300)) count++
print(count + "\n")

function gen(a) { local inside = a; yield 1; local n = null; n.x = 2 }
::g <- gen(7)
function run() { local here = 3; resume ::g; return resume ::g }
run()
