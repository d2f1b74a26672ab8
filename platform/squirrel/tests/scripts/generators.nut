// Generators and threads.
function fibs(n) {
  local a = 0, b = 1
  for (local i = 0; i < n; i++) {
    yield a
    local t = a + b
    a = b
    b = t
  }
}
foreach (i, v in fibs(10)) print(v + (i < 9 ? "," : "\n"))

local g = fibs(2)
print(resume g + " " + resume g + " " + g.getstatus() + "\n")
resume g
print(g.getstatus() + "\n")
try { resume g } catch (e) { print(e + "\n") }

function worker(first) {
  local total = first
  while (true) {
    local next = suspend(total)
    if (next == null) return "finished " + total
    total += next
  }
}
local co = newthread(worker)
print(co.call(1) + "\n")
print(co.wakeup(2) + " " + co.wakeup(3) + " " + co.getstatus() + "\n")
print(co.wakeup(null) + " " + co.getstatus() + "\n")
