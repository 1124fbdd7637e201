#!/usr/bin/env bash
# long_runs.sh -- the headless show played start to end three times in a row, its resident memory
# read every second: each run ends by itself with status 0 and grows by less than 2 MB after its
# first 5 seconds.
# labels: long
# timeout: 700
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
need ffmpeg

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
echo "media: $(ls -l "$WORK/show" | tail -n +2 | awk '{print $9, $5}' | tr '\n' ' ')"
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

tolerance_kb=2048

for run in 1 2 3; do
    cd "$WORK/show"
    start=$(date +%s%N)
    "$KOVALIN" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt" &
    SHOW_PID=$!
    samples="$WORK/rss-$run.txt"
    : >"$samples"
    # One line per second: milliseconds since the start, resident kB.
    while kill -0 "$SHOW_PID" 2>/dev/null; do
        rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$SHOW_PID/status" 2>/dev/null || true)"
        [ -n "$rss" ] && echo "$(( ($(date +%s%N) - start) / 1000000 )) $rss" >>"$samples"
        sleep 1
    done
    set +e
    wait "$SHOW_PID"
    status=$?
    set -e
    SHOW_PID=""
    elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ "$status" -eq 0 ] || { cat "$WORK/err.txt" >&2; fail "run $run: exit status $status"; }
    [ "$elapsed_ms" -ge 169900 ] || { cat "$WORK/err.txt" >&2; fail "run $run ended after ${elapsed_ms} ms"; }

    # From the first sample at 5 s on, while the show plays.
    read -r first_ms first_kb <<<"$(awk '$1 >= 5000 {print; exit}' "$samples")"
    read -r last_ms last_kb <<<"$(tail -n1 "$samples")"
    peak_kb="$(awk '$1 >= 5000 && $2 > m {m = $2} END {print m}' "$samples")"
    [ -n "${first_kb:-}" ] && [ "$last_ms" -ge 160000 ] || fail "run $run: too few samples ($(wc -l <"$samples"))"
    growth=$((last_kb - first_kb))
    echo "run $run: ${elapsed_ms} ms, status $status, $(wc -l <"$samples") samples;" \
         "RSS ${first_kb} kB at ${first_ms} ms, ${last_kb} kB at ${last_ms} ms (growth ${growth} kB), peak ${peak_kb} kB"
    [ "$growth" -lt "$tolerance_kb" ] || fail "run $run: resident memory grew by ${growth} kB"
    [ $((peak_kb - first_kb)) -lt "$tolerance_kb" ] || fail "run $run: resident memory peaked ${peak_kb} kB"
done
echo "ok: three whole shows, no growth of resident memory"
