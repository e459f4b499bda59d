#!/usr/bin/env bash
# The first commands a new user runs, on a fresh machine: makes a fresh Debian 12 system with
# mmdebstrap (nothing in it but git, make, ca-certificates and sudo), clones this work tree's
# current commit into it under /root, runs the README's `make test` and then `make demo` there,
# prints both results with their times, and removes the system again.
#
#   bash scripts/fresh-machine-test.sh      (make test-fresh; as root)
#   JOBS=N          the parallelism of both commands inside (default: the processor count)
#   VISTREL_FRESH_MIRROR   the Debian mirror (default http://deb.debian.org/debian)
#
# The system's /proc, /sys and /dev are mounted in a mount and PID namespace of their own, so the
# mounts are never seen outside it and go away with its last process; an interrupt ends every
# process inside and removes the system. Logs: build/fresh-machine/{test,demo}.log, and the
# demo's pictures in build/fresh-machine/screenshots/.
set -euo pipefail

cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine-test: run as root (mmdebstrap, chroot, mounts)" >&2; exit 1; }
for tool in mmdebstrap unshare chroot git; do
  command -v "$tool" >/dev/null || {
    echo "fresh-machine-test: $tool is missing (bash scripts/install-deps.sh fresh)" >&2
    exit 1
  }
done

jobs=${JOBS:-$(nproc)}
mirror=${VISTREL_FRESH_MIRROR:-http://deb.debian.org/debian}
commit=$(git rev-parse HEAD)
logs=$PWD/build/fresh-machine
mkdir -p "$logs"
work=$(mktemp -d /var/tmp/vistrel-fresh-XXXXXX)
system=$work/system
child=""

# The system's mounts live in the namespace of the command that runs in it, so they end with it:
# unshare passes no signal on, but once it is killed (--kill-child) so is the namespace's first
# process, and with it every process inside. Anything still mounted below the system (there
# should be nothing) is unmounted before the removal, which never crosses into another file
# system.
cleanup() {
  trap - EXIT INT TERM HUP
  if [ -n "$child" ] && kill -0 "$child" 2>/dev/null; then
    kill -KILL "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  for _ in $(seq 100); do  # at most 10 s for the processes inside to be gone
    processes_inside || break
    sleep 0.1
  done
  local mounted
  mounted=$(awk -v s="$system" '$2 == s || index($2, s "/") == 1 { print $2 }' /proc/self/mounts |
    sort -r)
  for point in $mounted; do umount -l "$point" 2>/dev/null || true; done
  rm -rf --one-file-system "$work"
}
# Whether any process still runs with the system as its root.
processes_inside() {
  local link
  for link in /proc/[0-9]*/root; do
    [ "$(readlink "$link" 2>/dev/null)" = "$system" ] && return 0
  done
  return 1
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs a command in a mount and PID namespace of its own (its processes end when it is killed),
# in the background so that a signal to this script is taken at once.
in_namespace() {
  unshare --mount --pid --fork --kill-child --propagation private -- "$@" &
  child=$!
  local status=0
  wait "$child" || status=$?
  child=""
  return "$status"
}

# Runs a shell command inside the system as root's login would, with /proc, /sys and /dev in it.
in_system() {
  in_namespace bash -c '
    set -e
    system=$1
    shift
    mount -t proc proc "$system/proc"
    mount --rbind /sys "$system/sys" && mount --make-rslave "$system/sys"
    mount --rbind /dev "$system/dev" && mount --make-rslave "$system/dev"
    exec chroot "$system" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$1"
  ' fresh-system "$system" "$1"
}

minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

echo "fresh-machine-test: making a Debian 12 system in $system"
started=$(date +%s)
in_namespace mmdebstrap --quiet --variant=apt --include=git,make,ca-certificates,sudo \
  bookworm "$system" "$mirror"
made=$(($(date +%s) - started))
echo "fresh-machine-test: system made in $(minutes "$made")"

git bundle create --quiet "$system/root/vistrel.bundle" HEAD
in_system "git -c advice.detachedHead=false clone --quiet /root/vistrel.bundle /root/vistrel &&
           rm /root/vistrel.bundle && git -C /root/vistrel rev-parse HEAD" >"$work/cloned"
[ "$(cat "$work/cloned")" = "$commit" ] ||
  { echo "fresh-machine-test: the clone is not at $commit" >&2; exit 1; }
echo "fresh-machine-test: $commit cloned into /root/vistrel"

# Each of the README's two commands, as a new user types it (JOBS bounds the parallelism).
declare -A result seconds
for target in test demo; do
  echo "fresh-machine-test: make $target (log: $logs/$target.log)"
  started=$(date +%s)
  if in_system "cd /root/vistrel && make $target JOBS=$jobs" >"$logs/$target.log" 2>&1; then
    result[$target]=passed
  else
    result[$target]="FAILED ($(grep -E 'tests failed out of|Error [0-9]+$' "$logs/$target.log" |
      tail -n 1 || true))"
  fi
  seconds[$target]=$(($(date +%s) - started))
  tail -n 3 "$logs/$target.log" | sed 's/^/    /'
done
# The demo's pictures of the window, drawn on the fresh system, kept beside the logs.
rm -rf "$logs/screenshots"
if [ -d "$system/root/vistrel/build/screenshots" ]; then
  cp -r "$system/root/vistrel/build/screenshots" "$logs/screenshots"
fi

echo
echo "fresh-machine-test: commit $commit, JOBS=$jobs, system made in $(minutes "$made")"
for target in test demo; do
  echo "  make $target: ${result[$target]} in $(minutes "${seconds[$target]}")"
done
[ "${result[test]}" = passed ] && [ "${result[demo]}" = passed ]
