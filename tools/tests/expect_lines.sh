# One run of a program checked by its exit code and the whole lines it must print (on standard
# output or error), each looked for by the shell itself: a grep started for each line would cost
# more than many of the runs. A run that fails is counted in `failures` and its output shown.
#   expect_lines PROGRAM WHAT EXPECTED-EXIT COUNT LINE... ARGUMENT...
expect_lines() {
  local program=$1 what=$2 code=$3 count=$4
  local lines=("${@:5:count}")
  shift $((4 + count))
  local output actual line
  output=$(timeout 30 "$program" "$@" 2>&1)
  actual=$?
  for line in "${lines[@]}"; do
    if [ "$actual" -ne "$code" ] || [[ $'\n'$output$'\n' != *$'\n'"$line"$'\n'* ]]; then
      echo "FAIL $what: exit $actual (not $code) or no line '$line'"
      head -12 <<<"$output" | sed 's/^/  | /'
      failures=$((failures + 1))
      return
    fi
  done
}
