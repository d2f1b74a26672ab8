// Both sides of `delegate parent : table` are comma expressions with assignments and ternaries, as
// 2.2.4 reads them: a comma after a delegate in a call's arguments, an array, a table, a local's
// list or another delegate belongs to the delegate's side, not to the list around it.
function args(...) {
  local s = "n=" + vargc
  for (local i = 0; i < vargc; i++) s += " " + typeof vargv[i] + (typeof vargv[i] == "table" ? "/" + px(vargv[i]) : "")
  return s
}
function px(t) { try { return t.x } catch (e) { return "none" } }

foreach (i, src in [
  "return args(delegate {} : p, q)",
  "return args(delegate {} : p, 5)",
  "return args(delegate {}, { x = 3 } : p)",
  "return args(delegate {}, {} : p, q)",
  "return args(1, delegate {} : p, q, 7)",
  "return args(delegate { x = 4 } : p, q, delegate {} : q, p)",
  "return args(delegate { x = 5 } : p\n q)",
  "return args((1, 2))",
  "return args((delegate { x = 6 } : p, q), 3)",
  "return px(delegate 1 ? { x = 7 } : {} : p)",
  "return px(delegate { x = 8 } : 0 ? p : q)",
  "return px(delegate { x = 9 } : (p, q))",
  "return px((delegate { x = 10 } : p, q))",
  "return px(delegate delegate { x = 11 } : p, q : q)",
  "return px(delegate { x = 12 } : delegate q : p, q)",
  "return px(delegate {} : p) + 10",
  "return delegate {} : p == p",
  "return typeof delegate {} : p, q",
  "return delegate {} : p, 1 ? 2 : 3",
  "local a = [delegate { x = 13 } : p, q]; return a.len() + \" \" + px(a[0])",
  "local a = [delegate {} : p, q, {}]; return a.len()",
  "local a = [delegate {} : p q]; return a.len()",
  "local a = [delegate {} : p, 5]; return a.len()",
  "local a = [1, delegate {} : p]; return a.len()",
  "return px({ k = 0, [0] = delegate { x = 14 } : p, q }[0])",
  "return ({ a = delegate {} : p, ['b'] = 2 }).len()",
  "return ({ a = delegate {} : p, b = 2 }).len()",
  "local x = delegate {} : p, y = 3; return y",
  "local t = delegate { x = 15 } : p, q; return px(t)",
  "local n = 0; local t = delegate (n = 5, {}) : p; return n",
  "local n = 0; local t = delegate {} : n = 5, p; return n",
  "local n = 0; local t = delegate {} : n += 5, p; return n",
  "local n = [0]; local t = delegate {} : n[0] = 7, p; return n[0]",
  "local n = 0; local t = delegate n = 6, {} : p; return n",
  "local s = 0; for (local t = delegate { x = 16 } : p, q; s < 1; s++) s = px(t) + 100; return s",
  "foreach (k in [delegate {} : p, q]) return typeof k",
]) {
  try {
    local f = compilestring(src, "case")
    // Fresh tables each time: a delegate changes its table.
    print(i + ": " + f.call({ args = args, px = px, p = { x = 1 }, q = { x = 2 } }) + "\n")
  } catch (e) {
    print(i + ": error: " + e + "\n")
  }
}

// Where a side ends early or a comma has nothing after it.
foreach (i, src in ["return delegate {} : ;", "return delegate : p", "return delegate {} p", "return delegate {}, : p",
                    "return delegate {} : p,", "return f(delegate {} : p, )", "return [delegate {} : p, ]",
                    "local a = 1, b = delegate {} : {}, c = 2; return c", "return delegate (1, {}) : (2, {})",
                    "return delegate {} : {} ? 1 : 2", "return delegate x = {} : {}"]) {
  try {
    compilestring(src, "case")
    print("compile " + i + ": compiled\n")
  } catch (e) {
    print("compile " + i + ": error: " + e + "\n")
  }
}
