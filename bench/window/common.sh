# What the window benchmarks share; sourced from the repository's root with the benchmark's
# arguments: sets `runs` (RUNS, 3 by default), `watcher` (WATCHER, the built bench_GameWindow),
# `games` (the game folders given, or the one `./build.sh run` makes) and `work`, a temporary
# folder removed at exit; stops when xvfb-run, xdotool or the watcher is missing.
runs=${RUNS:-3}
watcher=${WATCHER:-build/release/bench/window/bench_GameWindow}
games=("$@")
[ ${#games[@]} -gt 0 ] || games=(build/release/Velmora)
for tool in xvfb-run xdotool "$watcher"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
watcher=$(realpath "$watcher")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of each figure ("name  value unit" lines) over the files given.
medians() { # file...
  cat "$@" | awk '$(NF-1) ~ /^[0-9.]+$/ && NF > 2 {
      key = $0; sub(/ +[0-9.]+ [^ ]+$/, "", key)
      if (!(key in v)) names[++n] = key
      v[key] = v[key] " " $(NF-1); unit[key] = $NF }
    END { for (k = 1; k <= n; ++k) { key = names[k]; c = split(v[key], a, " ")
      for (i = 2; i <= c; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      printf "%-28s %8s %s\n", key, a[int((c + 1) / 2)], unit[key] } }'
}
