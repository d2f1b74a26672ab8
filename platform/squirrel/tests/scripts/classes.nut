// Classes, inheritance, attributes, statics and metamethods as the reference manual describes them.
class Entity </ kind = "base" /> {
  static count = 0
  name = null
  pos = null
  constructor(n) {
    name = n
    pos = [0, 0]
  }
  function move(dx, dy) { pos[0] += dx; pos[1] += dy; return this }
  function describe() { return name + " at " + pos[0] + "," + pos[1] }
  function _tostring() { return "Entity(" + name + ")" }
}

class Player extends Entity {
  hp = 100
  constructor(n, h) {
    Entity.constructor(n)
    hp = h
  }
  function describe() { return "player " + Entity.describe() + " hp " + hp }
}

function Player::heal(n) { hp += n }

local p = Player("hero", 40)
p.move(2, 3).move(1, 1)
p.heal(5)
print(p.describe() + "\n")
print(p.tostring() + "\n")
print((p instanceof Entity) + " " + (p instanceof Player) + " " + (Entity("x") instanceof Player) + "\n")
print(Entity.getattributes(null).kind + "\n")
try { Entity.count = 3 } catch (err) { print("class members are not assigned: " + err + "\n") }
print(Entity.count + " " + Player.count + "\n")
print(typeof p + " " + typeof Player + " " + (p.getclass() == Player) + "\n")
local names = []
foreach (k, v in Entity) if (typeof v != "function") names.append(k)
names.sort()
foreach (n in names) print(n + " ")
print("\n")

// One access site meeting instances of different classes: a member may sit at another index, be a
// method in one class and a field in another, be missing (then _get answers), or hold a weak reference.
class A { x = 1; y = 2; function get() { return "A" + y } function bump() { y += 10; return y } }
class B { y = "b"; function get() { return "B" + y } function bump() { y += "!"; return y } }
class C { function y() { return "method" } function get() { return "C" + y() } }
class D { function _get(k) { return "missing " + k } function get() { return "D" + y } }
class E { y = null; function get() { return typeof y } }
function read(o) { return o.y }
local e = E(), target = A()
e.y = target.weakref()
foreach (o in [A(), B(), A(), C(), D(), e]) print(o.get() + " " + typeof read(o) + "\n")
foreach (o in [A(), B(), A()]) print(o.bump() + " ")
print("\n")
try { C().bump = null } catch (err) { print("no field: " + err + "\n") }
local c = C()
try { c.y = 5 } catch (err) { print("method not assignable: " + err + "\n") }
print(c.y() + "\n")
