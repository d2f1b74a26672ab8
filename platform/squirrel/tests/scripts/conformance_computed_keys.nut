// A computed key `[k] = value` in a table or class literal that is a local is read after the value,
// as 2.2.4 runs it: a value that reassigns the local makes the slot it names then.
local k = "x"
local t = {[k] = (k = "y")}
foreach (key, v in t) print("table: " + key + "=" + v + "\n")
k = "x"
t = {[(k = "p")] = (k = "q")}
foreach (key, v in t) print("assigned key: " + key + "=" + v + "\n")
k = "x"
t = {[k] = 1, [k + "2"] = (k = "z")}
foreach (key, v in t) print("worked out: " + key + "=" + v + "\n")
k = "x"
class C { [k] = (k = "z") }
print("class: " + ("z" in C) + " " + ("x" in C) + "\n")
