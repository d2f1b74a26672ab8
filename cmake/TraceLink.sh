# A link command run with the list of every file the linker loads (its --trace) kept in "$1.loaded"
# and the weak references the program leaves undefined in "$1.weak", for the `layers` test
# (cmake/LayerCheck.cmake): what was linked, however the link line was spelt.
#   sh trace-link.sh <trace file stem> <link command>...
trace=$1
shift
output=
previous=
for argument; do
  [ "$previous" = -o ] && output=$argument
  previous=$argument
done
mkdir -p "$(dirname "$trace")" || exit
"$@" -Wl,--trace > "$trace.loaded" || exit
nm -P --undefined-only "$output" | awk '$2 == "w" || $2 == "v" { print $1 }' > "$trace.weak"
