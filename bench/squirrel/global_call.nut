// A global function of two arguments called in a loop, 5 million calls.
function mix(a, b) {
  return (a * 31 + b) & 0xFFFFF
}
local h = 7
for (local i = 0; i < 5000000; i++) {
  h = mix(h, i)
}
print(h + "\n")
