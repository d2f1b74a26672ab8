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
