#!/bin/bash
# What vostpack says from its command line: each refusal as "vostpack: PLACE: reason", every name
# of a folder that an archive cannot store in one run, and the single-file archive named after a
# Japanese file as the game names it.
#   vostpack.sh VOSTPACK
set -u
vostpack=$1
source "$(dirname "$0")/../../tests/expect_lines.sh" || exit 1
scratch=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/vostpack.XXXXXX")" && pwd -P)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir -p data/sub folder.pak && printf 'ok\n' >data/ok.txt && printf 'a\n' >data/a〜.txt
printf 'b\n' >data/sub/ü.txt && printf 'c\n' >'data/x\y.txt' && printf 'not an archive\n' >junk.pak
printf 'picture\n' >表.bmp && printf 'x\n' >'back\slash.txt'

failures=0
# One run: its exit code and the lines it must print, all of them.
expect() { # what expected-exit count line... arguments...
  expect_lines "$vostpack" "$@"
}

expect "every name Shift-JIS cannot store" 1 4 \
  "vostpack: data/a〜.txt: has no Shift-JIS name (〜, which Shift-JIS stores as the code of ～, another character)" \
  "vostpack: data/sub/ü.txt: has no Shift-JIS name (ü, which Shift-JIS lacks)" \
  "vostpack: data/x\\y.txt: has no Shift-JIS name (a backslash, which separates the names of a path)" \
  "vostpack: data: 3 of its names cannot be stored in an archive: nothing written" dir data
[ ! -e data.pak ] || { echo "FAIL: data.pak written from names it cannot store"; failures=$((failures + 1)); }
expect "a missing archive" 1 1 "vostpack: nosuch: cannot be read (No such file or directory)" list nosuch
expect "a folder as an archive" 1 1 "vostpack: folder.pak: is a folder, not a file" extract folder.pak out
expect "a file that is no archive" 1 1 "vostpack: junk.pak: is not a readable archive" list junk.pak
expect "a single file named in Japanese" 0 1 "表98109112.pak written" file 表.bmp
expect "a single file whose name holds a backslash" 1 1 \
  "vostpack: back\\slash.txt: has no Shift-JIS name (a backslash, which separates the names of a path)" file 'back\slash.txt'
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
