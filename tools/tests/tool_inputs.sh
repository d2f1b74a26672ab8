# The inputs the output tests' programs read, made in the folder `inputs` by the programs named in
# the NAME=PROGRAM pairs that follow it: a talk source and its script, a folder and its archive,
# a file to pack alone, a picture and a movie. Sourced by output_places.sh and output_names.sh.
make_tool_inputs() { # inputs NAME=PROGRAM...
  local inputs=$1 pair
  shift
  mkdir -p "$inputs/src" "$inputs/pictures"
  printf 'Wait i0=1\n' >"$inputs/a.txt"
  printf 'single\n' >"$inputs/single.txt"
  printf 'a\n' >"$inputs/src/a.txt"
  for pair in "$@"; do
    case ${pair%%=*} in
      vosttalk) (cd "$inputs" && "${pair#*=}" asm a.txt a.bin >/dev/null) ;;
      vostpack) (cd "$inputs" && "${pair#*=}" dir src a.pak >/dev/null) ;;
      drawframe) (cd "$inputs" && "${pair#*=}" --frames 2 --shot pictures/shot.bmp >/dev/null 2>&1) ;;
      movieframes) (cd "$inputs" && "${pair#*=}" --make in.avi >/dev/null 2>&1) ;;
    esac
  done
}
