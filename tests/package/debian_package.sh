#!/usr/bin/env bash
# The Debian package on a clean Debian 12, as a user installs it. scripts/build-deb makes the
# package (and has lintian and the validators check it); mmdebstrap makes a minimal root, kept in
# the build tree for later runs; "apt-get install ./kovalin_*.deb" installs the package there with
# every dependency it declares. In that root: each program the package installs has its manual
# page and answers --version, kvl-pack checks the installed media, kvl-render draws the still at
# 96.5 s pixel for pixel as the build tree's does, kovalin-web serves the site, and the show plays
# headless to its end. Each step prints how long it took.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.bash"
: "${KVL_SOURCE_DIR:?}" "${KVL_BUILD_DIR:?}" "${KVL_VERSION:?}"
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: making a Debian root and installing into it needs root"
    exit 77
fi
need mmdebstrap unshare chroot compare python3

step_start=$SECONDS
step() {   # prints how long the step before took, then names the next one
    [ -z "${step_name:-}" ] || echo "   ($step_name: $((SECONDS - step_start)) s)"
    step_name="$1"
    step_start=$SECONDS
    [ -z "$1" ] || echo "== $1"
}

step "the package (scripts/build-deb)"
deb_build="${KVL_DEB_BUILD:-$KVL_SOURCE_DIR/build-deb}"
KVL_BUILD="$KVL_BUILD_DIR" KVL_DEB_BUILD="$deb_build" "$KVL_SOURCE_DIR/scripts/build-deb" \
    >"$WORK/build-deb.log" 2>&1 || { cat "$WORK/build-deb.log" >&2; fail "scripts/build-deb failed"; }
grep '^   (' "$WORK/build-deb.log"
package="$(ls "$deb_build"/kovalin_*.deb)"
echo "$package"

# The clean root: Debian 12 with apt (and man, to look the pages up), from the mirror this
# machine reaches, whose snapshot's lists may be past their validity as on this machine. dpkg
# there does not wait for each file to reach the disk, as the root is thrown away. Remade when
# the recipe changes or after a week, so that it stays a fresh system; apt's lists are fetched
# again on every run anyway.
mirror="${KVL_DEB_MIRROR:-http://deb.debian.org}"
options=(--variant=apt --include=man-db --aptopt='Acquire::Check-Valid-Until "false"'
         --dpkgopt=force-unsafe-io --format=tar)
mirrors=("deb $mirror/debian bookworm main" "deb $mirror/debian bookworm-updates main"
         "deb $mirror/debian-security bookworm-security main")
recipe="${options[*]} ${mirrors[*]}"
cache="$KVL_BUILD_DIR/package-root"
mkdir -p "$cache/apt-archives/partial"
if [ ! -f "$cache/bookworm.tar" ] || [ "$(cat "$cache/recipe" 2>/dev/null)" != "$recipe" ] ||
    [ -n "$(find "$cache/bookworm.tar" -mtime +7)" ]; then
    step "a clean Debian 12 root (mmdebstrap, kept in $cache)"
    rm -f "$cache/bookworm.tar" "$cache/recipe"
    mmdebstrap --quiet "${options[@]}" bookworm "$cache/bookworm.tar.part" "${mirrors[@]}" ||
        fail "mmdebstrap failed"
    mv "$cache/bookworm.tar.part" "$cache/bookworm.tar"
    echo "$recipe" >"$cache/recipe"
fi

step "unpacking the root"
root="$WORK/root"
mkdir "$root"
tar -xf "$cache/bookworm.tar" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$package" "$root/tmp/"

# A command in the root, with its own /proc and apt's downloads kept in the build tree between
# runs (the packages are still fetched when new, checked and installed by apt as on any machine);
# ended, it takes whatever it started with it.
in_root=(unshare --mount --pid --fork --kill-child --mount-proc="$root/proc" --
         sh -c 'mount --bind "$0" "$1/var/cache/apt/archives" && shift && exec chroot "$@"'
         "$cache/apt-archives" "$root" "$root"
         env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
in_root() { "${in_root[@]}" "$@"; }

step "apt-get install ./$(basename "$package")"
in_root apt-get update -q >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log" >&2; fail "apt-get update failed"; }
in_root sh -c 'cd /tmp && apt-get install -y -q ./kovalin_*.deb' >>"$WORK/apt.log" 2>&1 ||
    { cat "$WORK/apt.log" >&2; fail "apt-get install of the package failed"; }
grep -E "^[0-9]+ upgraded, [0-9]+ newly installed" "$WORK/apt.log"

step "manual pages and --version of every program"
mapfile -t programs < <(in_root dpkg -L kovalin | grep '^/usr/bin/' | xargs -n1 basename)
[ ${#programs[@]} -ge 3 ] || fail "the package installs only these programs: ${programs[*]}"
for program in "${programs[@]}"; do
    in_root man -w "$program" >/dev/null || fail "$program has no manual page in the installed system"
    version="$(in_root "$program" --version)" || fail "$program --version failed"
    [ "${version##* }" = "$KVL_VERSION" ] || fail "$program --version says '$version', not $KVL_VERSION"
done
echo "${programs[*]}"

step "kvl-pack check of the installed media"
in_root kvl-pack check /usr/share/kovalin/kvl.dat || fail "kvl-pack check of the installed media failed"
for f in kvl.dat kvl.mp3; do
    cmp "$root/usr/share/kovalin/$f" "$KVL_SHOW_DIR/$f" || fail "the installed $f differs from the build tree's"
done

step "kvl-render still 96.5, installed and in the build tree"
in_root sh -c 'cd /usr/share/kovalin && kvl-render still 96.5 /tmp/still.png' || fail "kvl-render still failed"
"$KVL_BIN_DIR/kvl-render" still 96.5 "$WORK/still.png" --package "$KVL_SHOW_DIR/kvl.dat"
differing="$(compare -metric AE "$root/tmp/still.png" "$WORK/still.png" null: 2>&1 || true)"
[ "$differing" = 0 ] || fail "the installed kvl-render's still differs from the build tree's in $differing pixels"

step "kovalin-web serves the site"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
# The server ends with the root's process namespace: unshare ignores SIGTERM while it waits.
"${in_root[@]}" kovalin-web "$port" >"$WORK/web.log" 2>&1 &
server=$!
served=0
python3 - "$port" "$root/usr/share/kovalin/web" <<'FETCH' && served=1
import os, sys, time, urllib.request
port, site = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(site)):
    for attempt in range(100):
        try:
            got = urllib.request.urlopen(f"http://127.0.0.1:{port}/{name}", timeout=10).read()
            break
        except OSError:
            time.sleep(0.1)
    else:
        sys.exit(f"no answer for {name}")
    if got != open(f"{site}/{name}", "rb").read():
        sys.exit(f"{name} served differs from the installed file")
FETCH
{ kill -KILL "$server"; wait "$server"; } 2>/dev/null || true
[ "$served" = 1 ] || fail "kovalin-web did not serve the site: $(cat "$WORK/web.log")"

step "the show, headless, to its end"
start=$(date +%s%N)
status=0
in_root sh -c 'cd /tmp && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy kovalin </dev/null' \
    >"$WORK/out.txt" 2>"$WORK/err.txt" || status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] || { cat "$WORK/err.txt" >&2; fail "the installed show ended with status $status"; }
[ "$elapsed_ms" -ge 169900 ] || fail "the installed show ended after ${elapsed_ms} ms, before the show's end"
grep -q "baba4/head.pcx" "$WORK/out.txt" || fail "the installed show decoded no pictures"

step ""
echo "ok: the package installs on a clean Debian 12 with its dependencies, and the show and tools work there"
