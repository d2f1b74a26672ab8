// pcall/pacall report a thrown error without the handler; the handler runs for errors leaving
// call/acall and not for a thread's call.
seterrorhandler(function(e) { print("handler: " + e + "\n") })
function thrower() { throw "boom" }
try { thrower.pcall(null); print("no error\n") } catch (e) print("caught " + e + "\n")
try { thrower.pacall([null]); print("no error\n") } catch (e) print("caught " + e + "\n")
try { thrower.call(null) } catch (e) print("caught " + e + "\n")
try { thrower.acall([null]) } catch (e) print("caught " + e + "\n")
local th = newthread(thrower)
try { th.call() } catch (e) print("caught " + e + "\n")
local sorted = [3, 1, 2]
try { sorted.sort(function(a, b) { throw "in sort" }) } catch (e) print("caught " + e + "\n")
