// `return f(...)` replaces the caller's frame: no depth limit, and the call stack no longer shows it.
function count(n) {
  if (n == 0) return "done"
  return count(n - 1)
}
print(count(100000) + "\n")
function innermost() {
  local names = []
  for (local level = 1; getstackinfos(level); level++) names.append(getstackinfos(level).func)
  return names
}
function middle() { return innermost() }
function outer() {
  local r = middle()
  return r
}
foreach (n in outer()) print(n + " ")
print("\n")
function withdefault(a, b = 7) { return a + b }
function forward(a) { return withdefault(a) }
print(forward(1) + "\n")
function inside_try() {
  try { return count(10) } catch (e) { return e }
}
print(inside_try() + "\n")
