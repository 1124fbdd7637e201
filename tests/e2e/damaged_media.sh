#!/usr/bin/env bash
# damaged_media.sh -- damaged packages through the headless show, "kvl-pack check" and
# "kvl-render still": each gives one line naming the file and the problem, the documented exit
# status, and leaves no file behind.
# labels: tools
# timeout: 300
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/need.bash"
need identify

: "${KVL_BIN_DIR:?KVL_BIN_DIR must name the folder with the built programs}"
KOVALIN="$KVL_BIN_DIR/kovalin"
KVL_PACK="$KVL_BIN_DIR/kvl-pack"
KVL_RENDER="$KVL_BIN_DIR/kvl-render"
DAMAGE="$KVL_BIN_DIR/kvl-damage"
for p in "$KOVALIN" "$KVL_PACK" "$KVL_RENDER" "$DAMAGE"; do
    [ -x "$p" ] || { echo "FAIL: no $p" >&2; exit 1; }
done

T="$(mktemp -d "${TMPDIR:-/tmp}/kvl-damaged.XXXXXX")"
trap 'rm -rf "$T"' EXIT
mkdir "$T/table" "$T/run"
"$DAMAGE" table "$T/table"
"$DAMAGE" show "$T/table"

unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

failures=0
bad() { echo "FAIL [$case]: $*" >&2; failures=$((failures + 1)); }

# Everything in the working folder but kvl.dat, which a run must not add to.
leftovers() { find "$T/run" -mindepth 1 ! -name kvl.dat -printf '%P\n'; }

# run NAME PROGRAM ARGS...: runs in the case's folder with a time limit; sets rc, out, err.
run() {
    rc=0
    (cd "$T/run" && timeout -k 5 60 "$@" </dev/null >"$T/out.txt" 2>"$T/err.txt") || rc=$?
    out="$(cat "$T/out.txt")"
    err="$(cat "$T/err.txt")"
    [ "$rc" -ne 124 ] && [ "$rc" -ne 137 ] || bad "$(basename "$1") did not end within 60 s"
    [ "$rc" -lt 128 ] || bad "$(basename "$1") died of signal $((rc - 128))"
    grep -q "AddressSanitizer\|runtime error:" "$T/err.txt" && bad "$(basename "$1"): sanitizer report: $err"
    local left
    left="$(leftovers | grep -vx still.png || true)"
    [ -z "$left" ] || bad "$(basename "$1") left files behind: $left"
    return 0
}

# check_case NAME SHOW_LINE CHECK_LINE CHECK_STATUS
check_case() {
    case=$1
    local show_line=$2 check_line=$3 check_status=$4
    rm -rf "$T/run" && mkdir "$T/run"
    cp "$T/table/$case.dat" "$T/run/kvl.dat"

    # The show: no soundtrack in the folder, so a package that loads whole ends at the music.
    run "$KOVALIN"
    [ "$rc" -eq 0 ] || bad "show exited $rc, expected 0"
    if [ "$show_line" != - ]; then
        grep -qxF "Error: $show_line" "$T/err.txt" || bad "show said \"$err\", expected \"Error: $show_line\""
    else
        grep -qxF "Error: Can't play kvl.mp3!" "$T/err.txt" || bad "show did not get to the music: \"$err\""
        grep -q "Can't open\|Can't load" "$T/err.txt" && bad "show refused the package: \"$err\""
    fi
    [ "$(grep -c "^Error: " "$T/err.txt")" -eq 1 ] || bad "show gave other than one Error line: \"$err\""
    local show_said
    show_said="$(grep "^Error: " "$T/err.txt" || true)"

    run "$KVL_PACK" check kvl.dat
    [ "$rc" -eq "$check_status" ] || bad "kvl-pack check exited $rc, expected $check_status"
    grep -qF -- "$check_line" "$T/out.txt" || bad "kvl-pack check said \"$out$err\", expected \"$check_line\""
    if [ "$rc" -ne 0 ]; then
        # Every problem is one line that begins with the package's name.
        [ -z "$(grep -v "^kvl.dat: " "$T/out.txt")" ] || bad "kvl-pack check wrote lines not naming the file: \"$out\""
    fi
    local check_said check_rc=$rc
    check_said="$(head -n1 "$T/out.txt" | cut -c1-90)"

    # A still at 100 s, where baba4.ani plays: the show's own loading, so the show's messages,
    # but for the package itself, which every tool reports in the same words.
    run "$KVL_RENDER" still 100 still.png
    if [ "$show_line" != - ]; then
        local render_line=$show_line
        [[ $show_line =~ ^Can\'t\ open\ kvl\.dat\ \((.*)\)!$ ]] && render_line="Can't open \"kvl.dat\": ${BASH_REMATCH[1]}"
        [ "$rc" -eq 1 ] || bad "kvl-render still exited $rc, expected 1"
        grep -qxF "kvl-render: $render_line" "$T/err.txt" || bad "kvl-render said \"$err\", expected \"kvl-render: $render_line\""
    else
        [ "$rc" -eq 0 ] || bad "kvl-render still exited $rc on a package that loads: \"$err\""
    fi
    local still=none
    if [ -f "$T/run/still.png" ]; then
        still="$(identify -format '%m %wx%h' "$T/run/still.png" 2>&1 || true)"
        [ "$rc" -eq 0 ] || bad "kvl-render failed but wrote still.png"
    fi
    [ "$rc" -ne 0 ] || [ "$still" = "PNG 800x600" ] || bad "kvl-render wrote no 800x600 PNG: $still"

    printf '%-27s | show: %-51s | check %d: %-60s | render %d\n' "$case" "${show_said#Error: }" \
        "$check_rc" "${check_said#kvl.dat: }" "$rc"
}

# The undamaged package first: it loads whole and checks clean.
check_case kvl - "kvl.dat: ok 48 entries" 0
count=0
while IFS=$'\t' read -r -u 3 name show_line check_line check_status; do
    check_case "$name" "$show_line" "$check_line" "$check_status"
    count=$((count + 1))
done 3<"$T/table/cases.tsv"

[ "$count" -ge 30 ] || { echo "FAIL: only $count cases in the table" >&2; exit 1; }
[ "$failures" -eq 0 ] || { echo "FAIL: $failures problems in $count damaged packages" >&2; exit 1; }
echo "ok: $count damaged packages"
