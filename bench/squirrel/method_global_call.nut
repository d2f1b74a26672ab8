// A global function of two arguments called from a method, 5 million calls.
function mix(a, b) {
  return (a * 31 + b) & 0xFFFFF
}
class Mixer {
  seed = 7
  function run(n) {
    local h = seed
    for (local i = 0; i < n; i++) h = mix(h, i)
    return h
  }
}
print(Mixer().run(5000000) + "\n")
