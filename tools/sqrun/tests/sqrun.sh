#!/bin/bash
# sqrun reads "#include" as the game reads its scene scripts, names what goes wrong by the file and
# line as written (an included file as the include writes it), and says what it found in every case.
#   sqrun.sh SQRUN
set -u
sqrun=$1
source "$(dirname "$0")/../../tests/expect_lines.sh" || exit 1
scratch=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/sqrun.XXXXXX")" && pwd -P)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir -p sub empty checked
printf 'function Twice(x) {\n  return x * 2;\n}\n' >lib.txt
printf 'local inner = 1;\nfunction Fails() {\n  throw "boom";\n}\n' >sub/inner.txt
printf '#include "lib.txt"\nprint(Twice(21) + "\\n");\n' >run.nut
printf '#include "lib.txt"\n\nthrow "late";\n' >runtime.nut
printf 'print("a");\n#include "lib.txt"\nlocal x = ;\n' >syntax.nut
printf '/* two\nlines */\n#include "sub\\inner.txt"\nFails();\n' >inner.nut
printf 'print("a");\n#include "nosuch.txt"\n' >missing.nut
printf 'print("a");\n#include '"'"'lib.txt'"'"'\n' >quoted.nut
printf 'function Open() {}\n/* never\nclosed\n' >sub/open.txt
printf 'print("#include \\"lib.txt\\" // and /* */\\n");\n#include "sub/open.txt"\n' >open.nut
: >empty.nut
# The forms of an include's name; each file counts its reads in ::seen.
printf '::seen <- ("seen" in getroottable()) ? ::seen + 1 : 1;\n' >sub/one.txt
ln -s sub/one.txt link.txt && ln sub/one.txt hard.txt && ln -s sub folder || exit 1
seen='print("seen " + ::seen + "\\n");\n'
printf '#include "sub/one.txt"\n'"$seen" >beside.nut
printf '#include "%s"\n'"$seen" "$scratch/sub/one.txt" >rooted.nut
printf '#include "Z:%s"\n'"$seen" "$(tr / '\\' <<<"$scratch/sub/one.txt")" >drive.nut
printf '#include "sub/one.txt"\n#include "link.txt"\n#include "hard.txt"\n#include <folder/one.txt>\n'"$seen" >once.nut
printf '#include "link.txt" // the counter\n'"$seen" >commented.nut
printf '#include "sub/one.txt" "lib.txt"\n'"$seen" >twonames.nut
# Literals never closed, in the script and in an included file.
printf '#include "lib.txt"\nlocal s = "open\nprint("b");\n' >string.nut
printf '#include "lib.txt"\n\nlocal s = @"open\nmore\n' >verbatim.nut
printf 'local x = 1;\nlocal s = "open' >sub/string.txt
printf 'local x = 1;\nlocal s = @"open\nmore\n' >sub/verbatim.txt
printf 'print("a");\n#include "sub/string.txt"\n' >instring.nut
printf 'print("a");\n#include "sub/verbatim.txt"\nprint("b");\n' >inverbatim.nut
# A Shift-JIS character whose second byte is 0x5C is read whole, where 2.2.4 reads an escape.
printf 'print("\x83\x5cn\\n");\n' >shiftjis.nut
# Files that begin with a UTF-8 byte-order mark are read from after it, as Squirrel 2.2.4 reads them.
printf '\xef\xbb\xbffunction Thrice(x) {\n  return x * 3;\n}\n' >sub/marked.txt
printf '\xef\xbb\xbf#include "sub/marked.txt"\nprint(Thrice(2) + "\\n");\nthrow "line 3";\n' >marked.nut
cp run.nut checked/ && printf '42\n' >checked/run.out && cp lib.txt checked/
# Names as the disk spells them (UTF-8) wherever the script writes them in Shift-JIS: an include
# ソ.nut (its second byte 0x5C) and a missing 表.nut, from a folder named in Japanese.
mkdir 日本語
printf 'local x = 1;\n\nthrow "in so";\n' >日本語/ソ.nut
printf '#include "\x83\x5c.nut"\n' >日本語/so.nut
printf '#include "\x95\x5c.nut"\n' >日本語/hyo.nut
# --check with scripts it cannot check: each fails, named, whatever its .out holds.
mkdir -p unchecked/folder.nut && mkfifo unchecked/fifo.nut || exit 1
printf 'print("a");\n#include "nosuch.txt"\n' >unchecked/missing.nut
cp unchecked/missing.nut unchecked/bare.nut
: >unchecked/folder.out && : >unchecked/fifo.out && : >unchecked/missing.out
cp run.nut lib.txt unchecked/ && printf '42\n' >unchecked/run.out
: >afile

failures=0
# One run: its exit code, and a line it must print (on stdout or stderr).
expect() { # what expected-exit line arguments...
  expect_lines "$sqrun" "$1" "$2" 1 "$3" "${@:4}"
}

expect "an include beside the script" 0 "42" run.nut
expect "a runtime error under an include" 1 "*FUNCTION [main()] runtime.nut line [3]" runtime.nut
expect "a compile error under an include" 1 "syntax.nut line = (3) column = (12) : error expression expected" syntax.nut
expect "an error inside an included file" 1 "*FUNCTION [Fails()] sub/inner.txt line [3]" inner.nut
expect "the same by its full path" 1 "*FUNCTION [Fails()] $scratch/sub/inner.txt line [3]" "$scratch/inner.nut"
expect "its caller" 1 "*FUNCTION [main()] inner.nut line [4]" inner.nut
expect "an include that cannot be read" 1 'missing.nut:2: cannot include "nosuch.txt"' missing.nut
expect "a name in single quotes" 1 "quoted.nut:2: #include needs a file name in double quotes or <> on its line" quoted.nut
expect "a comment never closed in an included file" 1 'sub/open.txt:2: the comment opened here is never closed (no "*/")' open.nut
expect "an include beside the script, from a folder" 0 "seen 1" beside.nut
expect "an include from this machine's root" 0 "seen 1" rooted.nut
expect "an absolute include with the drive" 0 "seen 1" drive.nut
expect "one file by a link, a second name and a linked folder" 0 "seen 1" once.nut
expect "a comment after an include's name" 0 "seen 1" commented.nut
expect "a second name after an include's name" 1 "twonames.nut:1: only a comment may follow the name of #include on its line (one #include a line)" twonames.nut
expect "a string never closed" 1 'string.nut:2: the string opened here is not closed on its line (no closing ")' string.nut
expect "a verbatim string never closed" 1 'verbatim.nut:3: the verbatim string opened here is never closed (no closing ")' verbatim.nut
expect "a string never closed in an included file" 1 'sub/string.txt:2: the string opened here is not closed on its line (no closing ")' instring.nut
expect "a verbatim string never closed in an included file" 1 'sub/verbatim.txt:2: the verbatim string opened here is never closed (no closing ")' inverbatim.nut
expect "files with a UTF-8 mark" 1 "6" marked.nut
expect "their lines counted after the mark" 1 "*FUNCTION [main()] marked.nut line [3]" marked.nut
expect "a Shift-JIS character ending in 0x5C" 0 $'\x83\x5cn' shiftjis.nut
expect "an include named in Shift-JIS, as on disk" 1 "*FUNCTION [main()] 日本語/ソ.nut line [3]" 日本語/so.nut
expect "the same by its full path" 1 "*FUNCTION [main()] $scratch/日本語/ソ.nut line [3]" "$scratch/日本語/so.nut"
expect "a missing include named in Shift-JIS, as on disk" 1 '日本語/hyo.nut:1: cannot include "表.nut"' 日本語/hyo.nut
expect "a script that cannot be read" 1 "sqrun: nosuch.nut: cannot be read (No such file or directory)" nosuch.nut
expect "an empty script, which Squirrel 2.2.4 runs" 0 "" empty.nut
expect "a folder without scripts" 1 "sqrun: $scratch/empty: no .nut scripts to check" --check "$scratch/empty"
expect "a folder of scripts with includes" 0 "1 script checked, 0 failed" --check "$scratch/checked"
expect_lines "$sqrun" "scripts that cannot be checked" 1 7 "sqrun: unchecked/folder.nut: is a folder, not a file" \
  "sqrun: unchecked/fifo.nut: is a FIFO, not a file" 'missing.nut:2: cannot include "nosuch.txt"' \
  "sqrun: unchecked/missing.nut: not checked (it did not run)" \
  "sqrun: unchecked/bare.out: cannot be read (No such file or directory)" "run.nut: ok" \
  "5 scripts checked, 4 failed" --check unchecked
# A folder that is missing or is none is an input that cannot be read (1), not a wrong argument (2).
expect "a missing folder to check" 1 "sqrun: nosuch: cannot be read (No such file or directory)" --check nosuch
expect "a file to check as a folder" 1 "sqrun: afile: is a file, not a folder" --check afile
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
