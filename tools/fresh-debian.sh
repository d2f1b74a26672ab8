#!/usr/bin/env bash
# Tries the README's two commands as a newcomer would, on a freshly bootstrapped Debian 12:
#   sudo tools/fresh-debian.sh ROOT [REVISION]
# Bootstraps a minimal bookworm into ROOT (which must not exist or be empty), gives it this
# machine's apt sources and what apt needs to reach them, clones this checkout's REVISION (default
# HEAD) into ROOT/root/Velmora, and runs there, inside the chroot, `./build.sh run --frames 120`
# then `./build.sh test`, each printed as it goes, with a summary of both at the end.
# Run by hand as root, never in CI: it mounts /proc, /sys and /dev into ROOT (unmounted on every
# exit) and takes an hour or more. Installs debootstrap on this machine when it is missing.
# ROOT is left in place for a look afterwards; remove it only once nothing is mounted below it.
# FRESH_DEBIAN_CCACHE=DIR lends the root a compiler cache (bind-mounted as its /root/.cache/ccache):
# what is tried stays the same (packages, configuration, builds, tests), only compiling is faster.
# CCACHE_DISABLE=1 is passed into the root, for timing the builds cold (with `taskset -c 0,1` on
# the script, on two cores). FRESH_DEBIAN_CHECKOUT=PATH clones into that absolute path inside the root instead of
# /root/Velmora: a newcomer's folder may be long and hold blanks and Japanese.
set -euo pipefail

usage() { echo "usage: $0 ROOT [REVISION]" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 2 ] || usage
[ "$(id -u)" -eq 0 ] || { echo "$0: run as root (it bootstraps, mounts and chroots)" >&2; exit 1; }
[ -z "${CI:-}" ] || { echo "$0: not for CI: it bootstraps a system and runs for an hour" >&2; exit 1; }

source_dir=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$source_dir" rev-parse --verify "${2:-HEAD}^{commit}")
root=$(realpath -m "$1")
if [ -e "$root" ] && [ -n "$(ls -A "$root")" ]; then
  echo "$0: $root is not empty: give a new folder" >&2
  exit 1
fi
project=${FRESH_DEBIAN_CHECKOUT:-/root/Velmora}
case $project in
  /*) ;;
  *) echo "$0: FRESH_DEBIAN_CHECKOUT must be an absolute path" >&2; exit 2 ;;
esac

step() { echo; echo "=== $(date -u +%H:%M:%S) $*"; }
trap 'echo "$0: stopped: line $LINENO failed" >&2' ERR

# This machine's apt sources, in either format.
sources=()
for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  if [ -f "$file" ]; then sources+=("$file"); fi
done
[ ${#sources[@]} -gt 0 ] || { echo "$0: this machine has no apt sources to copy" >&2; exit 1; }

# The first Debian archive this machine's apt reads from.
host_mirror() {
  awk '/^URIs:/ && $2 ~ /\/debian\/?$/ { print $2; exit }
       /^deb[ \t]/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\/.*\/debian\/?$/) { print $i; exit } }' \
    "${sources[@]}"
}

if ! command -v debootstrap >/dev/null; then
  step "debootstrap is missing on this machine: installing it here (on the host, not in ROOT)"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
fi

mirror=$(host_mirror)
mirror=${mirror:-http://deb.debian.org/debian}
step "debootstrap --variant=minbase bookworm $root $mirror"
mkdir -p "$root"
started=$SECONDS
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
  tail -n 30 "$root.debootstrap.log"
  exit 1
}
echo "bootstrapped in $((SECONDS - started)) s (log: $root.debootstrap.log)"

# apt's sources and what apt needs to reach them: its settings (proxies, checks), keys and
# credentials, and name resolution. The sources take the place of the bootstrap's own.
step "copying this machine's apt sources and settings"
rm -f "$root/etc/apt/sources.list"
for item in sources.list sources.list.d apt.conf.d auth.conf.d keyrings trusted.gpg trusted.gpg.d preferences.d; do
  if [ -e "/etc/apt/$item" ]; then cp -a "/etc/apt/$item" "$root/etc/apt/"; fi
done
# A key a source names outside /etc/apt (Signed-By) comes along too.
{ grep -hoE '(Signed-By:|signed-by=)[ ]*/[^] ]+' "${sources[@]}" || true; } |
  sed -E 's/^(Signed-By:|signed-by=)[ ]*//' | sort -u | while read -r key; do
  if [ ! -e "$root$key" ] && [ -e "$key" ]; then
    mkdir -p "$root$(dirname "$key")"
    cp -a "$key" "$root$key"
  fi
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
ls "$root/etc/apt/sources.list.d" "$root/etc/apt/apt.conf.d"

# Mounted below ROOT until the script ends, however it ends.
mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" || true
  done
  mounted=()
}
trap unmount_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for fs in proc sys dev; do
  mount --rbind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
  # Unmounting below ROOT must not reach this machine's own mounts.
  mount --make-rslave "$root/$fs"
done

if [ -n "${FRESH_DEBIAN_CCACHE:-}" ]; then
  mkdir -p "$root/root/.cache/ccache"
  mount --bind "$FRESH_DEBIAN_CCACHE" "$root/root/.cache/ccache"
  mounted+=("$root/root/.cache/ccache")
fi

step "cloning $source_dir at $commit into $root$project"
mkdir -p "$(dirname "$root$project")"
git clone --quiet --no-checkout "$source_dir" "$root$project"
git -C "$root$project" fetch --quiet "$source_dir" "$commit"
git -C "$root$project" checkout --quiet --detach "$commit"
git -C "$root$project" log --oneline -1

# A newcomer's shell: no display, no settings of this session, the proxies apt and git may need
# (and CCACHE_DISABLE, to time the builds cold).
in_root() { # log, command...
  local log=$1; shift
  local keep=()
  for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY CCACHE_DISABLE; do
    if [ -n "${!name:-}" ]; then keep+=("$name=${!name}"); fi
  done
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb "${keep[@]}" /bin/bash -c "cd $(printf '%q' "$project") && $*" 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}

names=() statuses=() seconds=() logs=()
for command in "./build.sh run --frames 120" "./build.sh test"; do
  step "$command"
  log="$root/root/fresh-$(echo "$command" | cut -d' ' -f2).log"
  started=$SECONDS
  status=0
  in_root "$log" "$command" || status=$?
  names+=("$command") statuses+=("$status") seconds+=("$((SECONDS - started))") logs+=("$log")
done

step "summary"
failed=0
for i in "${!names[@]}"; do
  s=${seconds[i]}
  printf '%-28s exit %-3s %3d min %02d s\n' "${names[i]}" "${statuses[i]}" $((s / 60)) $((s % 60))
done
for i in "${!names[@]}"; do
  echo
  echo "--- the last lines ${names[i]} printed (whole output: ${logs[i]}):"
  tail -n 15 "${logs[i]}"
  [ "${statuses[i]}" -eq 0 ] || failed=1
done
exit "$failed"
