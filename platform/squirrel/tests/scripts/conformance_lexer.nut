// Hexadecimal escapes read up to four digits and keep the low byte; a character constant is a
// signed byte, as a string's characters read (Shift-JIS lead bytes compare alike).
function codes(s) { local r = s.len() + ":"; foreach (c in s) r += " " + c; return r }
print(codes("\x414") + "\n")
print(codes("\x4142") + "\n")
print(codes("\x41424") + "\n")
print(codes("\xff") + "\n")
print(codes("\x0041") + "\n")
print(codes("\x1") + "|\n")
print(codes("\x1g") + "\n")
print('\xff' + " " + '\x81' + " " + '\x7f' + " " + 'a' + " " + '\x4142' + " " + '\x8140' + "\n")
print(("\x81"[0] == '\x81') + " " + ("\xff"[0] == '\xff') + "\n")
print('\0' + " " + '\\' + " " + '\'' + " " + '"' + "\n")
print(("\x81\x40" == "\x8140") + "\n")
print(codes("\x7fff") + " " + codes("\xFfFf") + "\n")
local sjis = "\x82\xa0"
print((sjis[0] >= '\x81' && sjis[0] <= '\x9f') + " " + (sjis[0] & 0xff) + "\n")
print(('\xff').tochar().len() + " " + (-1).tochar()[0] + "\n")
foreach (source in ["return ''", "return 'ab'", "return '\\x'", "return \"\\xg\""]) {
  try { compilestring(source); print("compiled\n") } catch (e) { print(e + "\n") }
}
// A NUL ends the script; characters no token starts with are tokens the parser refuses.
print(compilestring("return 1\x00 garbage ( [")() + " " + compilestring("return 2 \x00")() + "\n")
foreach (source in ["local b = 1 $ 2", "local b = 1 \\ 2", "local b = 1 ` 2", "local b = 1 \x83 2", "local b = 1 \x01 2",
                    "local b = 1 \x7f 2", "local b = 1 @ 2", "class { }", "class 5 { }", "class ::Named { }"]) {
  try { compilestring(source); print("compiled\n") } catch (e) { print(e + "\n") }
}
