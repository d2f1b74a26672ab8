// collectgarbage() frees cycles nothing reaches and returns how many objects its walk freed; what
// is still reachable stays. Each case makes its objects in a function of its own and returns a weak
// reference to one of them. (2.2.4 keeps what a returned call left in the stack slots above the
// caller: scrub() overwrites them first.)
function scrub() {
  local a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0, j = 0, k = 0, l = 0, m = 0, n = 0;
}
function check(name, make) {
  local ref = make();
  scrub();
  local freed = collectgarbage();
  print(name + ": " + freed + (ref.ref() == null ? " gone" : " kept") + "\n");
}
print("nothing: " + collectgarbage() + "\n");
check("table", function() { local a = {}; a.me <- a; return a.weakref(); });
check("array", function() { local a = [1, 2, null]; a[2] = a; return a.weakref(); });
check("pair", function() {
  local t = {}, u = {};
  t.u <- u;
  u.t <- t;
  return t.weakref();
});
check("closure", function() {
  local t = {};
  t.f <- function() : (t) { return t; };
  return t.weakref();
});
check("delegate", function() {
  local base = {};
  local derived = delegate base : {};
  base.child <- derived;
  return derived.weakref();
});
class Node {
  link = null;
  constructor() { link = this; }
}
check("instance", function() { local n = Node(); return n.weakref(); });
check("reachable", function() {
  local t = {};
  t.me <- t;
  ::keep <- t;
  return t.weakref();
});
check("unreachable", function() {
  local t = ::keep;
  ::keep = null;
  return t.weakref();
});

// what is still reachable stays, whatever else is collected
local kept = {};
kept.me <- kept;
kept.items <- [kept, Node()];
local outer = [1, 2, 3];
local reader = function() : (outer) { return outer.len(); };
outer.append(reader);
local base = { hello = function() { return "hi"; } };
local derived = delegate base : {};
base.child <- derived;
function counter() { for (local i = 0; ; i++) yield i; }
local gen = counter();
resume gen;
collectgarbage();
print((kept.me == kept) + " " + kept.items.len() + " " + reader() + " " + derived.hello() + " " + resume gen + "\n");

// collections inside a generator and inside a thread
function collectingGenerator() {
  local t = {};
  t.me <- t;
  t = null;
  yield collectgarbage();
  yield "after";
}
foreach (v in collectingGenerator()) print(v + " ");
print("\n");
local th = newthread(function() {
  local n = suspend(collectgarbage());
  return n + collectgarbage();
});
print(th.call() + " " + th.wakeup(10) + "\n");

// many trees with back links, collected batch by batch
function forest(n) {
  for (local i = 0; i < n; i++) {
    local root = { children = [] };
    for (local k = 0; k < 3; k++) root.children.append({ up = root, k = k });
  }
}
local total = 0;
for (local batch = 0; batch < 5; batch++) {
  forest(100);
  total += collectgarbage();
}
print("forest: " + total + "\n");

// containers read weak references through, foreach too; they turn null once their object goes
function show(holders) {
  foreach (h in holders) foreach (v in h) print(typeof v + " ");
}
function weakIn() {
  local t = { me = null };
  t.me = t;
  local holders = [[t.weakref()], { w = t.weakref() }];
  local w = t.weakref();
  t = null;
  show(holders);
  scrub();
  collectgarbage();
  show(holders);
  print(typeof w + "\n");
}
weakIn();
