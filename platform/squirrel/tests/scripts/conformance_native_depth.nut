// "Native stack overflow" is raised at the depth 2.2.4 raises it: native calls and the script
// calls they make count together.
seterrorhandler(function(e) {})
function rec(n) { ::depth <- n; return rec.call(this, n + 1) }
try { rec(0) } catch (e) { print(e + " at " + ::depth + "\n") }
function rec2(n) { ::depth <- n; [1, 2].sort(function(x, y):(n) { rec2(n + 1); return 0 }) }
try { rec2(0) } catch (e) { print(e + " at " + ::depth + "\n") }
