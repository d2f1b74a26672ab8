print("a\n");
local s = "open
print("b\n");
