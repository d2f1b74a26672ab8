// Slots made with `<-` and removed with `delete` again and again by the same instructions, before
// and after the table gains a delegate whose _newslot and _delslot take them over. A deleted slot
// holding a weak reference gives what the reference points to, as reading it would.
function attempt(name, body) {
  try { print(name + ": " + body() + "\n") } catch (e) print(name + " caught: " + e + "\n")
}
local t = {}
::log <- ""
for (local round = 0; round < 3; round++) {
  if (round == 2) {
    delegate {
      _newslot = function(k, v) { ::log += "new " + k + " "; rawset(k, v * 100) }
      _delslot = function(k) { ::log += "del " + k + " "; return "kept" }
    } : t
  }
  local sum = 0
  for (local i = 0; i < 6; i++) t[i % 3] <- i
  t["name"] <- round
  for (local i = 0; i < 3; i++) sum += delete t[i]
  print("round " + round + ": " + sum + " " + t.len() + " " + (delete t["name"]) + " " + t.len() + "\n")
}
print(::log + "\n")
local u = {a = 1}
attempt("missing key", function() : (u) { return delete u.b })
attempt("null key", function() : (u) { u[null] <- 1; return u.len() })
attempt("deleted twice", function() : (u) { delete u.a; return delete u.a })
local w = {o = {}}
w.r <- w.o.weakref()
print(typeof (delete w.r) + " " + w.len() + "\n")
w.s <- w.o.weakref()
print(typeof w.rawdelete("s") + " " + w.len() + "\n")
local n = {}
for (local i = 0; i < 300; i++) { n[i] <- i * i; if (i % 3) delete n[i] }
local total = 0
foreach (k, v in n) total += k + v
print(n.len() + " " + total + "\n")
