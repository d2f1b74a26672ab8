// `foreach` over a local reads the local at every step, as 2.2.4 runs it: a body that reassigns it
// goes on, from the same position, in what it holds then (or stops, or fails). A `switch` over a
// local reads the local at every case, after the case's value. Other subjects are read once.
local arr = [1, 2, 3], other = [7, 8]
foreach (i, v in arr) { print("switched " + i + ":" + v + "\n"); if (i == 0) arr = other }
arr = [1, 2, 3]
foreach (i, v in arr) { print("shorter " + i + ":" + v + "\n"); if (i == 1) arr = [5] }
arr = [1, 2, 3]
foreach (i, v in (arr)) { print("parenthesized " + i + ":" + v + "\n"); if (i == 0) arr = [4, 5, 6] }
arr = [1, 2, 3]
foreach (i, v in arr) { print("continue " + i + ":" + v + "\n"); if (i == 0) { arr = [4, 5, 6]; continue } }
arr = [1, 2, 3]
foreach (i, v in arr) { print("string " + i + ":" + v + "\n"); if (i == 0) arr = "xyz" }
arr = [1, 2, 3]
foreach (i, v in (arr.len() > 0 ? arr : null)) { print("worked out " + i + ":" + v + "\n"); if (i == 0) arr = null }
arr = [1, 2, 3]
try {
  foreach (i, v in arr) { print("null " + i + ":" + v + "\n"); if (i == 0) arr = null }
} catch (e) {
  print("error: " + e + "\n")
}
local s = 1
switch (s) {
  case (s = 2, 1): print("one\n"); break
  case 2: print("two\n"); break
  default: print("default\n")
}
s = 1
switch ((s)) {
  case (s = 2, 1): print("one\n"); break
  case 2: print("two\n"); break
}
s = 0
switch (s = 1) {
  case (s = 2, 1): print("one\n"); break
  case 2: print("two\n"); break
}
s = 1
switch (s + 0) {
  case (s = 2, 1): print("worked out: one\n"); break
  case 2: print("worked out: two\n"); break
}
s = 1
switch (s) {
  case 1: print("falls through\n"); s = 3
  case 5: print("into the next case\n"); break
  case 3: print("three\n")
}
