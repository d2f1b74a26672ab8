// Exceptions: thrown values of any type, runtime errors, nesting and rethrow.
function risky(kind) {
  switch (kind) {
    case 0: return "fine"
    case 1: throw "text"
    case 2: throw { code = 7 }
    case 3: local n = null; return n.field
    case 4: return 1 / 0
    default: return undefined_function()
  }
}
for (local i = 0; i < 6; i++) {
  try {
    print(i + ": " + risky(i) + "\n")
  } catch (e) {
    print(i + ": caught " + (typeof e == "table" ? "code " + e.code : e) + "\n")
  }
}
try {
  try { throw "inner" } catch (e) { throw e + " rethrown" }
} catch (e) { print(e + "\n") }
print("after\n")
risky(1)
print("not reached\n")
