// Scripts that would end the host: each ends in an error the script can catch instead.
function nest(n) { return newthread(nest).call(n + 1) }
try { nest(0) } catch (e) print("nested threads: " + e + "\n")
try { array(2000000000, 0) } catch (e) print("array: " + e + "\n")
try { [].resize(2147483647) } catch (e) print("resize: " + e + "\n")
try { [].resize(-1) } catch (e) print("resize: " + e + "\n")
try { array(-1) } catch (e) print("array: " + e + "\n")
try {
  local s = "0123456789abcdef"
  while (true) s += s
} catch (e) print("doubling a string: " + e + "\n")
try { print(-2147483648 / -1) } catch (e) print("division: " + e + "\n")
class Loud { function _tostring() { throw "no text" } }
try { print("tostring: " + Loud().tostring().slice(0, 9) + "\n") } catch (e) print("tostring: " + e + "\n")
try { print("concatenation: " + ("" + Loud()).slice(0, 9) + "\n") } catch (e) print("concatenation: " + e + "\n")
function wake() { return ::worker.wakeup(1) }
::worker <- newthread(wake)
try { ::worker.call() } catch (e) print("wakeup: " + e + "\n")
local long = "x"
for (local i = 0; i < 14; i++) long += long
print(long.len() + " " + (long + "\n").len() + "\n")
print(long + "\n")
local deep = {}
for (local i = 0; i < 300000; i++) deep = delegate deep : {}
print(("missing" in deep) + " " + deep.len() + "\n")
function forever(n) { return 1 + forever(n + 1) }
try { forever(0) } catch (e) print("recursion: " + e + "\n")
seterrorhandler(function(e) { print("handler: " + e + "\n") })
forever(0)
