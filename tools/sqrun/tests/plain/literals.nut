// Texts that hold what would be comments or directives outside a string, printed as written.
print("a#b\n");
local hash = "#";
print(hash.len() + "\n");
print("/* not a comment */\n");
print("http://example.com\n");
print("// nor this\n");
print("say \"#\" // here, \\\n");  // a comment after it still goes
print("x #include y\n"); print("ok\n");
::banner <- "#include \"nosuch.nut\" is just text";
print(::banner + "\n");
local verbatim = @"a // b
""#include"" /* c
d */ e";
print(verbatim + "\n");
local characters = ['#', '/', '*', '"', '\''];
foreach (c in characters) print(c.tochar());
print("\n" + '"'.tochar() + "#" + '"'.tochar() + "\n");
/* a comment
   over lines */ print("after the comment\n");
