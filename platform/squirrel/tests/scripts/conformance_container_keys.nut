// A local container whose key expression reassigns it, as 2.2.4 runs it: the container is read when
// the element is, after the key, so `a[(a = b, 0)]` is b[0]; a value assigned afterwards changes it
// again. The same holds for every use of the element: read, store, compound assignment, ++ and --,
// new slot, delete and call.
local a = [10, 20], b = [30, 40]
print("read: " + a[(a = b, 0)] + "\n")
a = [10, 20]
b = [30, 40]
a[(a = b, 1)] = 99
print("store: " + b[1] + "\n")
a = [10, 20]
b = [30, 40]
a[(a = b, 0)] += 5
print("compound: " + b[0] + " " + a[0] + "\n")
a = [10, 20]
b = [30, 40]
print("postfix: " + (a[(a = b, 0)]++) + " " + b[0] + "\n")
a = {x = 1}
b = {x = 2}
print("decrements: " + a[(a = b, "x")]-- + " " + b.x + " " + --a[(a = {x = 7}, "x")] + " " + a.x + "\n")
a = {x = 1}
b = {x = 2}
a[(a = b, "y")] <- 7
print("new slot: " + ("y" in b) + "\n")
a = {x = 1}
b = {x = 2}
print("delete: " + (delete a[(a = b, "x")]) + " " + ("x" in b) + "\n")
a = {f = function() { return "A" }}
b = {f = function() { return "B" }}
print("call: " + a[(a = b, "f")]() + "\n")
local c = null
a = [10, 20]
b = [30, 40]
c = [50, 60]
a[(a = b, 0)] = (a = c, 5)
print("store, value changes it again: " + b[0] + " " + c[0] + "\n")
a = [10, 20]
b = [30, 40]
print("assigned container: " + ((a = b)[(a = [1, 2], 0)]) + "\n")
a = [10, 20]
local k = 0
a[(k = 1)] = (k = 0, 5)
print("assigned key, value changes it: " + a[0] + " " + a[1] + "\n")
a = [[1, 2], [3, 4]]
print("nested: " + a[(a = [[5, 6]], 0)][(a = null, 1)] + "\n")
a = {v = 1}
b = {v = 2}
print("member after: " + a[(a = b, "v")] + " " + a.v + "\n")
// The value of a compound assignment runs before the element is read: a read that fails comes
// after the value's stores into locals.
local m = [1, 1], z = 0
try { m[3] *= (z = 9) } catch (e) print("failed compound: " + e + " " + z + "\n")
z = 0
try { m[(z = 1, 3)] += (z += 4) } catch (e) print("failed compound, key first: " + e + " " + z + "\n")
