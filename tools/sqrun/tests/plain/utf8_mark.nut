print("read from after the mark, on line " + getstackinfos(1).line + "\n");
local x = 1;
print("and on line " + getstackinfos(1).line + "\n");
