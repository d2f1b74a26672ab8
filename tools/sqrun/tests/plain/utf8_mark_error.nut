print("never\n");
local x = ;
