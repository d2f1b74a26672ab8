// Commas between array items and between call arguments may be left out, as 2.2.4 reads them;
// and where a script ends too early.
function show(a) {
  local s = "[" + a.len() + "]"
  foreach (v in a) s += " " + (typeof v == "table" || typeof v == "function" ? typeof v : v)
  print(s + "\n")
}
function sum(...) { local s = 0; for (local i = 0; i < vargc; i++) s += vargv[i]; return s }
show(["a" "b"])
show([1 2, 3 4,])
show([
  "first"
  "second"
  typeof [10 20]
])
show([1 -1])  // one item: a subtraction
show([-1, -2])
show([{ a = 1 } { b = 2 }])
show([function() { return 1 } "after a function"])
print(sum(1 2 3) + " " + sum(4, 5 6) + " " + sum(
  7
  8) + "\n")
local t = { f = function(a, b) { return a * b } }
print(t.f(6 7) + " " + t.f(2 3 == 3 ? 2 : 1) + "\n")
local nested = [[1 2], [3 4]]
print(nested[1][0] + "\n")

foreach (source in ["return [1 2", "return f(1 2", "return [1,,2]", "return f(,1)", "return f(1, 2,)",
                    "return [1 2;", "return f(1 2; 3)", "local a = [1 2)", "function f(a b) {}",
                    "local x = 1; return function() : (x x) {}", "return 1 +", "return 1 +   ",
                    "return\n[1", "local t = { a = 1 b = 2 }",
                    "local a = [[1]\n[2]]", "local t = { a = 1\n[\"b\"] = 2 }", "local v = 3\n[1].len()"]) {
  try {
    compilestring(source, "snippet")
    print("compiled\n")
  } catch (e) {
    print("error: " + e + "\n")
  }
}
