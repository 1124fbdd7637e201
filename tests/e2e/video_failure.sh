#!/usr/bin/env bash
# When SDL video cannot start, the show says so, exits with status 0, and the soundtrack, already
# loaded, never plays: the audio output receives nothing but silence.
# timeout: 60
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
prepare_show_dir
[ -f "$WORK/show/kvl.dat" ] && [ -f "$WORK/show/kvl.mp3" ] || fail "the build made no show media in ${KVL_SHOW_DIR:-?}"
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=bogus SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw"
cd "$WORK/show"
# Several runs: the audio output left running at exit once made this path crash now and then.
for run in 1 2 3 4 5 6 7 8; do
    set +e
    timeout 30 "$KOVALIN" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt"
    status=$?
    set -e
    [ "$status" -eq 0 ] || { cat "$WORK/err.txt" >&2; fail "run $run: exit status $status"; }
done
grep -q "SDL initialization failed!" "$WORK/err.txt" || { cat "$WORK/err.txt" >&2; fail "no message"; }
if [ -s "$WORK/audio.raw" ]; then
    if tr -d '\000' <"$WORK/audio.raw" | head -c1 | grep -q .; then
        fail "the soundtrack played although the show never started"
    fi
fi
echo "ok: video failure reported, status 0, no soundtrack played"
