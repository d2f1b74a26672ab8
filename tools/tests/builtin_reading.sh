# Folders and files read with the shell's own commands. The output tests look into every run's
# folder; a process started for each look cost more than the runs themselves (a start takes
# milliseconds, tens of them on a busy machine). Sourcing this sets nullglob, dotglob and globstar:
# a pattern that matches nothing is empty, names starting with a dot are matched, and ** matches
# any depth of folders (without following links).
shopt -s nullglob dotglob globstar

# The names directly inside `folder`, sorted, into the array `entries`.
list_entries() { # folder
  entries=("$1"/*)
  entries=("${entries[@]##*/}")
}

# Every name below `folder`, as paths relative to it, sorted, into `entries`.
list_tree() { # folder
  entries=("$1"/**/*)
  entries=("${entries[@]#"$1"/}")
}

# The names of `entries` that the array named `earlier` does not hold, in order, into `added`.
list_added() { # earlier (an array's name)
  local -n earlier_names=$1
  local -A had=()
  local name
  added=()
  for name in "${earlier_names[@]}"; do had[$name]=1; done
  for name in "${entries[@]}"; do [ -n "${had[$name]+set}" ] || added+=("$name"); done
}

# The first line of `file` that begins with `text` (how: begins) or holds it (how: holds) into
# `found`, "" when none.
find_line() { # how text file
  local line lines
  found=""
  mapfile -t lines <"$3"
  for line in "${lines[@]}"; do
    case $1 in
      begins) [[ $line == "$2"* ]] ;;
      holds) [[ $line == *"$2"* ]] ;;
    esac && { found=$line; return; }
  done
}

# The file size a BMP's header gives (its bytes 2 to 5, little-endian) into `said`, "" when the
# file cannot be opened. A NUL byte reads as an empty character; a file cut short gives what it
# holds.
bmp_said_size() { # file
  local LC_ALL=C byte value i fd
  said=""
  exec {fd}<"$1" || return
  said=0
  for ((i = 0; i < 6; i++)); do
    IFS= read -r -d '' -n 1 -u "$fd" byte || break
    printf -v value '%d' "'$byte"
    ((i < 2)) || said=$((said + (value << (8 * (i - 2)))))
  done
  exec {fd}<&-
}
