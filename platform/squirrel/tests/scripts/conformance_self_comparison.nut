// A value compared with itself is equal without its _cmp being asked; two values are ordered by
// _cmp, whatever it answers.
::asked <- 0
class Always { n = 0; constructor(v) { n = v } function _cmp(o) { ::asked++; return 1 } }
local a = Always(1), b = Always(2)
print("self: " + (a <= a) + " " + (a >= a) + " " + (a < a) + " " + (a > a) + " " + (a == a) + ", asked " + ::asked + "\n")
print("other: " + (a <= b) + " " + (a < b) + " " + (b > a) + ", asked " + ::asked + "\n")
local d = delegate { _cmp = function(o) { ::asked++; return -1 } } : {}
::asked = 0
print("table self: " + (d <= d) + " " + (d < d) + ", asked " + ::asked + "\n")
print("table other: " + (d < {}) + ", asked " + ::asked + "\n")
class Ranked {
  n = 0
  constructor(v) { n = v }
  function _cmp(o) { if (o == this) ::self <- true; return n - o.n }
}
::self <- false
local one = Ranked(1), two = Ranked(2), three = Ranked(3)
local items = [three, one, two, one, three, one]
items.sort()
local s = ""
foreach (v in items) s += v.n + " "
print("sorted: " + s + "compared with itself " + ::self + "\n")
local u = Ranked(0)
print("sort of one value twice: " + ([u, u].sort() == null) + " " + ::self + "\n")
