#!/usr/bin/env bash
# Without a display, with SDL's dummy drivers, the show plays to its end by itself (169.95 s of
# show time) and exits with status 0.
# labels: long
# timeout: 400
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
prepare_show_dir
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$WORK/show"
start=$(date +%s%N)
set +e
"$KOVALIN" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt"
status=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "ran ${elapsed_ms} ms, status $status"
[ "$status" -eq 0 ] || { cat "$WORK/err.txt" >&2; fail "exit status $status"; }
[ "$elapsed_ms" -ge 169900 ] || fail "ended after ${elapsed_ms} ms, before the show's end"
[ "$elapsed_ms" -le 200000 ] || fail "took ${elapsed_ms} ms"
grep -q "Fullscreen?" "$WORK/err.txt" || fail "the question was not put on standard error"
echo "ok: the whole show ran headless and ended by itself"
