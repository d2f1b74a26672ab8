// Writes random programs whose operands have side effects on locals: assignments, compound
// assignments and ++ in every operand, comma expressions, containers and callees reassigned in
// their own keys and arguments, computed table keys, foreach and switch over locals. Each program
// prints what every statement gives and the locals after it, so two interpreters that read a
// local at different times print different lines. Run by compare_order.sh; the first lines of
// the script it runs set `first` and `count`, the programs to write (each starts "#### N").
seed <- 1
function random(n) {
  seed = seed * 1103515245 + 12345
  return ((seed >> 16) & 0x7fff) % n
}
function pick(list) { return list[random(list.len())] }

ints <- ["a", "b", "c"]  // int locals a statement may assign
readOnly <- []  // loop counters: read, never assigned
containers <- ["x", "y"]
callees <- ["f", "g"]

function intLocal() { return readOnly.len() > 0 && random(4) == 0 ? pick(readOnly) : pick(ints) }

function container(d) {
  switch (random(6)) {
    case 0: return "(" + pick(containers) + ")"
    case 1: return "(" + pick(containers) + " = " + pick(containers) + ")"
    case 2: return "(" + pick(containers) + " = " + arrayLiteral(d - 1) + ")"
    default: return pick(containers)
  }
}

function arrayLiteral(d) {
  local n = 2 + random(4), s = "["
  for (local i = 0; i < n; i++) s += (i > 0 ? ", " : "") + intExpr(d)
  return s + "]"
}

// A key: a constant, a local (maybe out of range), a masked value, or one that reassigns a container
// or a local on the way.
function key(d) {
  switch (random(7)) {
    case 0: return "" + random(4)
    case 1: return pick(ints)
    case 2: return "(" + intExpr(d) + " & 3)"
    case 3: return "(" + pick(containers) + " = " + pick(containers) + ", " + random(4) + ")"
    case 4: return "(" + pick(containers) + " = " + arrayLiteral(d - 1) + ", " + intExpr(d) + " & 1)"
    case 5: return "(" + pick(ints) + " = " + random(4) + ")"
    default: return "(" + pick(ints) + ")"
  }
}

// A callee that is a local's slot but no plain local, `(f = p)` or `(0, f)`, is called only as a
// statement's first operand: as another operator's right operand 2.2.4 crashes or indexes a stray
// value (a fault of its own).
function callee(first) {
  switch (first ? random(5) : 2) {
    case 0: return "(" + pick(callees) + " = " + pick(["p", "q", "r"]) + ")"
    case 1: return "(0, " + pick(callees) + ")"
    default: return pick(callees)
  }
}

function argument(d) {
  switch (random(4)) {
    case 0: return "(" + pick(callees) + " = " + pick(["p", "q", "r", "f", "g"]) + ", " + intExpr(d) + ")"
    default: return intExpr(d)
  }
}

function element(d) { return container(d) + "[" + key(d - 1) + "]" }

ops <- ["+", "-", "*", "&", "|", "^", "+", "-"]
comparisons <- ["<", "<=", "==", "!=", ">", ">="]

function intExpr(d) {
  if (d <= 0) {
    switch (random(4)) {
      case 0: return "" + random(10)
      default: return intLocal()
    }
  }
  local l = pick(ints)
  switch (random(22)) {
    case 0: return "" + random(10)
    case 1: return intLocal()
    case 2: case 3: return "(" + l + " = " + intExpr(d - 1) + ")"
    case 4: return "(" + l + " " + pick(["+=", "-=", "*="]) + " " + intExpr(d - 1) + ")"
    case 5: return "(" + pick(["++" + l, "--" + l, l + "++", l + "--"]) + ")"
    case 6: return "(" + intExpr(d - 1) + ", " + (random(2) ? l : intExpr(d - 1)) + ")"
    case 7: case 8: case 9: return "(" + intExpr(d - 1) + " " + pick(ops) + " " + intExpr(d - 1) + ")"
    case 10: return "((" + intExpr(d - 1) + " " + pick(comparisons) + " " + intExpr(d - 1) + ") ? " + intExpr(d - 1) + " : " + intExpr(d - 1) + ")"
    case 11: return "(" + intExpr(d - 1) + " ? " + intExpr(d - 1) + " : " + intExpr(d - 1) + ")"
    case 12: case 13: return element(d - 1)
    case 14: return "(" + element(d - 1) + " " + pick(["=", "+=", "-=", "*="]) + " " + intExpr(d - 1) + ")"
    case 15: return "(" + pick(["++", "--"]) + element(d - 1) + ")"
    case 16: return "(" + element(d - 1) + pick(["++", "--"]) + ")"
    case 17: return callee(false) + "(" + argument(d - 1) + ")"
    case 18: return "two(" + argument(d - 1) + ", " + argument(d - 1) + ")"
    case 19: return "sum({[" + key(d - 1) + "] = " + intExpr(d - 1) + ", [" + pick(ints) + "] = " + intExpr(d - 1) + "})"
    case 20: return "(" + l + ")"
    default: return "(-" + intExpr(d - 1) + ")"
  }
}

// A case's value is never a local's slot: 2.2.4 stores the comparison's result there (a
// difference of its own).
function caseValue(l) {
  switch (random(3)) {
    case 0: return "" + random(4)
    case 1: return "(" + l + " = " + random(4) + ", " + random(4) + ")"
    default: return "(" + intExpr(2) + " + 0)"
  }
}

function state() {
  local s = "print(\"  \" + a + \" \" + b + \" \" + c + \" \" + list(x) + \" \" + list(y) + \" \" + f(100) + \" \" + g(100)"
  foreach (n in readOnly) s += " + \" \" + " + n
  return s + " + \"\\n\")"
}

function statement(d, indent) {
  local s = indent + "try {\n"
  switch (random(12)) {
    case 0: {
      local c = pick(containers)
      s += indent + "  foreach (i, v in " + (random(3) ? c : "(" + c + ")") + ") {\n"
      s += indent + "    print(\" \" + i + \":\" + v)\n"
      s += indent + "    if (i == " + random(3) + ") " + c + " = " + pick([pick(containers), arrayLiteral(1), "[1]", "[]"]) + "\n"
      s += indent + "    " + pick(ints) + " += v\n"
      s += indent + "  }\n"
      break
    }
    case 1: {
      local l = pick(ints)
      local subject = pick([l, "(" + l + ")", "(" + l + " = " + intExpr(1) + ")", l + " + 0"])
      s += indent + "  switch (" + subject + ") {\n"
      for (local n = 0; n < 3; n++)
        s += indent + "    case " + caseValue(l) + ": print(\" case" + n + "\")" + (random(2) ? "; break\n" : "\n")
      s += indent + "    default: print(\" default\")\n"
      s += indent + "  }\n"
      break
    }
    case 2: {
      if (d <= 0 || readOnly.len() > 0) return statement(d, indent)
      local n = "i" + readOnly.len()
      readOnly.push(n)
      s += indent + "  for (local " + n + " = 0; " + n + " < 3; " + n + "++) {\n"
      s += statement(d - 1, indent + "    ")
      s += indent + "  }\n"
      readOnly.pop()
      break
    }
    case 4:
      s += indent + "  print(\" \" + " + callee(true) + "(" + argument(2) + "))\n"
      break
    case 3:
      s += indent + "  " + element(2) + " " + pick(["=", "<-", "+=", "*="]) + " " + intExpr(2) + "\n"
      break
    default:
      s += indent + "  print(\" \" + " + intExpr(3) + ")\n"
  }
  s += indent + "} catch (e) print(\" error \" + e)\n"
  s += indent + state() + "\n"
  return s
}

local prelude = @"function list(t) { local s = """"; foreach (v in t) s += v + "",""; return s }
function sum(t) { local s = 0; foreach (k, v in t) s += k * 31 + v; return s }
function two(x, y) { return x * 10 + y }
local p = function(n) { return n + 1 }, q = function(n) { return n * 2 }, r = function(n) { return n - 3 }
local a = 1, b = 2, c = 0, x = [1, 2, 3, 4], y = [5, 6, 7], f = p, g = q
"

for (local n = first; n < first + count; n++) {
  seed = n * 7919 + 17
  local text = "#### " + n + "\n" + prelude
  for (local k = 0; k < 8; k++) text += statement(1, "")
  print(text)
}
