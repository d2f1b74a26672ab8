// What 2.2 refuses at run time.
class K { x = 1 }
try { K.y = 2 } catch (e) print(e + "\n")
try { K.x = 2 } catch (e) print(e + "\n")
try {
  foreach (k, v in K()) print(k + "\n")
} catch (e) print(e + "\n")
try { local s = clone "abc" } catch (e) print(e + "\n")
try { print(5 instanceof K) } catch (e) print(e + "\n")
try { print(K() instanceof 5) } catch (e) print(e + "\n")
K.z <- 3
print(K.z + "\n")
