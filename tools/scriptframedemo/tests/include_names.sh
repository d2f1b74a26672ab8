#!/bin/bash
# sqrun and the script frame name the files of one scene alike, each as the disk names it: the
# scene as the command line gave it (relative from the folder above it, or full), a file it
# includes from the root by its full path, also where that file lies beside the scene, whatever
# folder the program was started in. Scenes lie in a folder named in Japanese (場面) and in one
# Shift-JIS cannot spell (〜); the included file lies in the first.
#   include_names.sh SQRUN SCRIPTFRAMEDEMO DRAWN
set -u
sqrun=$1 frame=$2 drawn=$3
scratch=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/include-names.XXXXXX")" && pwd -P)
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$scratch/home"
failures=0

mkdir -p "$scratch/〜" "$scratch/場面"
# Scripts are Shift-JIS: an include names the Japanese folder so. sqrun runs the scene at the top
# level, the frame calls it.
shift_jis() { iconv -f UTF-8 -t CP932; }
printf 'function Fails() {\n  local x = 1;\n  throw "boom";\n}\n' >"$scratch/場面/lib.nut"
for folder in 〜 場面; do
  printf '#include "%s/場面/lib.nut"\nfunction scene() {\n  Fails();\n}\nif (!("Suspend" in getroottable())) scene();\n' \
    "$scratch" | shift_jis >"$scratch/$folder/rooted.nut"
done
printf '#include "%s/場面/none.nut"\nfunction scene() {}\n' "$scratch" | shift_jis >"$scratch/〜/missing.nut"

# The lines each program says of one scene, started in the scratch folder.
said_by_sqrun() { (cd "$scratch" && timeout 60 "$sqrun" "$1" 2>&1 </dev/null); }
said_by_frame() {
  (cd "$scratch" && rm -rf out && timeout 300 "$frame" out --data "$drawn" --scene "$1" --frames 20 2>&1 </dev/null)
}

# scene|lines both say|...: @ stands for the scratch folder
while IFS='|' read -r scene lines; do
  scene=${scene//@/$scratch}
  sqrun_said=$(said_by_sqrun "$scene")
  frame_said=$(said_by_frame "$scene")
  [ "$scene" = 場面/rooted.nut ] && rooted_frame_said=$frame_said
  IFS='|' read -ra expected <<<"${lines//@/$scratch}"
  for line in "${expected[@]}"; do
    for program in sqrun frame; do
      said=${program}_said
      grep -qxF -- "$line" <<<"${!said}" && continue
      echo "FAIL $program with $scene: no line '$line'"
      sed 's/^/  | /' <<<"${!said}" | grep -e FUNCTION -e include | head -6
      failures=$((failures + 1))
    done
  done
done <<'ROWS'
場面/rooted.nut|*FUNCTION [Fails()] @/場面/lib.nut line [3]|*FUNCTION [scene()] 場面/rooted.nut line [3]
〜/rooted.nut|*FUNCTION [Fails()] @/場面/lib.nut line [3]|*FUNCTION [scene()] 〜/rooted.nut line [3]
@/〜/rooted.nut|*FUNCTION [Fails()] @/場面/lib.nut line [3]|*FUNCTION [scene()] @/〜/rooted.nut line [3]
〜/missing.nut|〜/missing.nut:1: cannot include "@/場面/none.nut"
ROWS
# The frame's own summary of the error names the innermost script function's file so too.
grep -qxF "$scratch/場面/lib.nut:3: boom" <<<"$rooted_frame_said" ||
  { echo "FAIL frame: the error is not placed at $scratch/場面/lib.nut:3"; failures=$((failures + 1)); }
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
