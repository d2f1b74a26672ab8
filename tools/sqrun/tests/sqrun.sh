#!/bin/bash
# sqrun reads "#include" as the game reads its scene scripts, names what goes wrong by the file and
# line as written (an included file as the include writes it), and says what it found in every case.
#   sqrun.sh SQRUN
set -u
sqrun=$1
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
cp run.nut checked/ && printf '42\n' >checked/run.out && cp lib.txt checked/

failures=0
# One run: its exit code, and a line it must print (on stdout or stderr).
expect() { # what expected-exit line arguments...
  local what=$1 code=$2 line=$3
  shift 3
  local output actual
  output=$(timeout 30 "$sqrun" "$@" 2>&1)
  actual=$?
  if [ "$actual" -ne "$code" ] || ! grep -qxF -- "$line" <<<"$output"; then
    echo "FAIL $what: exit $actual (not $code) or no line '$line'"
    sed 's/^/  | /' <<<"$output" | head -8
    failures=$((failures + 1))
  fi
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
expect "a script that cannot be read" 1 "nosuch.nut: cannot be read" nosuch.nut
expect "an empty script, which Squirrel 2.2.4 runs" 0 "" empty.nut
expect "a folder without scripts" 1 "$scratch/empty: no .nut scripts to check" --check "$scratch/empty"
expect "a folder of scripts with includes" 0 "1 script checked, 0 failed" --check "$scratch/checked"
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
