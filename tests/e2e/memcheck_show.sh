#!/usr/bin/env bash
# memcheck_show.sh -- the whole headless show under valgrind's memcheck: no invalid read or write,
# no use of an undefined value, no bad free, from loading to shutdown. Leaks are not counted: the
# show keeps its animations to the end on purpose. The show runs by its clock, so under valgrind
# it simply draws fewer frames in its 170 seconds.
# labels: long
# timeout: 900
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
need valgrind ffmpeg

# The generated show media when the build made them, else a small show package of our own with
# a quiet tone as its soundtrack.
mkdir -p "$WORK/show"
if [ -f "${KVL_SHOW_DIR:-}/kvl.dat" ] && [ -f "$KVL_SHOW_DIR/kvl.mp3" ]; then
    cp "$KVL_SHOW_DIR/kvl.dat" "$KVL_SHOW_DIR/kvl.mp3" "$WORK/show/"
else
    "$KVL_BIN_DIR/kvl-damage" show "$WORK/show"
    ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "sine=frequency=220:duration=171" \
        -ar 44100 -ac 2 -b:a 48k "$WORK/show/kvl.mp3"
fi
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cd "$WORK/show"
start=$(date +%s%N)
set +e
valgrind --tool=memcheck --error-exitcode=99 --leak-check=no --track-origins=yes \
    --num-callers=30 --log-file="$WORK/memcheck.txt" \
    "$KOVALIN" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt"
status=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
summary="$(grep "ERROR SUMMARY" "$WORK/memcheck.txt" || true)"
echo "ran ${elapsed_ms} ms under memcheck, status $status; ${summary#==*== }"
if [ "$status" -ne 0 ] || ! grep -q "ERROR SUMMARY: 0 errors" "$WORK/memcheck.txt"; then
    cat "$WORK/memcheck.txt" >&2
    fail "memcheck found errors (status $status)"
fi
[ "$elapsed_ms" -ge 169900 ] || { cat "$WORK/err.txt" >&2; fail "ended after ${elapsed_ms} ms, before the show's end"; }
grep -q "Fullscreen?" "$WORK/err.txt" || { cat "$WORK/err.txt" >&2; fail "the show did not get past its start-up"; }
echo "ok: the whole show ran under memcheck without an error"
