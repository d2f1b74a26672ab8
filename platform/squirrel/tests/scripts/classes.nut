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
    base.constructor(n)
    hp = h
  }
  function describe() { return "player " + base.describe() + " hp " + hp }
}

function Player::heal(n) { hp += n }

local p = Player("hero", 40)
p.move(2, 3).move(1, 1)
p.heal(5)
print(p.describe() + "\n")
print(p.tostring() + "\n")
print((p instanceof Entity) + " " + (p instanceof Player) + " " + (Entity("x") instanceof Player) + "\n")
print(Entity.getattributes(null).kind + "\n")
Entity.count = 3
print(Entity.count + " " + Player.count + "\n")
print(typeof p + " " + typeof Player + " " + (p.getclass() == Player) + "\n")
local names = []
foreach (k, v in Entity) if (typeof v != "function") names.append(k)
names.sort()
foreach (n in names) print(n + " ")
print("\n")
