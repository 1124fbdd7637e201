#!/usr/bin/env bash
# A show of one's own: five of the exported scenes with a running order of their own lengths, a
# fade in and a fade out and an end at 95.5 s, and a 96-second soundtrack, built with kvl-pack
# build. kovalin plays it headless to its end at 95.5 s and exits 0; kvl-render still and
# kvl-play paused at a time agree pixel for pixel, in the fades and about a scene change; the sheet
# has one still per scene. A damaged running order stops the show with its box and help line.
# labels: long x11 tools
# timeout: 400
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
need Xvfb xdotool import compare identify ffmpeg
B="$KVL_BIN_DIR"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prepare_show_dir
[ -f "$WORK/show/kvl.mp3" ] || fail "no generated media in '${KVL_SHOW_DIR:-}'"
cd "$WORK"

# --- the folder: five exported animations and their pictures, show.json, the song ---------------
"$B/kvl-gen" --export exported --ani-text >/dev/null || fail "kvl-gen --export failed"
mkdir mine
for name in buchty baba1 baba4 konec roruve; do
    cp -r "exported/$name.json" "exported/$name" mine/
done
cp "$HERE/five_scenes.json" mine/show.json
mkdir play
ffmpeg -loglevel error -i show/kvl.mp3 -t 96 -c copy play/kvl.mp3 || fail "ffmpeg could not cut the song"
"$B/kvl-pack" build mine play/kvl.dat --music play/kvl.mp3 >out.txt 2>err.txt || fail "kvl-pack build: $(cat err.txt)"
grep -q "show.json: the running order, 5 scenes, the show ends at 95.5 s" out.txt || fail "build said: $(cat out.txt)"
[ ! -s err.txt ] || fail "build warned: $(cat err.txt)"
echo "ok: five scenes, show.json and a 96 s song built without a warning"

# --- kovalin plays it to its end ------------------------------------------------------------------
cd play
start=$(date +%s%N)
set +e
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= "$KOVALIN" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt"
status=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] || { cat "$WORK/err.txt" >&2; fail "exit status $status"; }
# Its clock starts after loading, so the run lasts a little more than the show.
[ "$elapsed_ms" -ge 95500 ] || fail "ended after ${elapsed_ms} ms, before the show's end at 95.5 s"
[ "$elapsed_ms" -le 110000 ] || fail "ended after ${elapsed_ms} ms, long after the show's end at 95.5 s"
grep -q "^buchty/" "$WORK/out.txt" && ! grep -q "^fanclub/" "$WORK/out.txt" ||
    fail "not the package's animations: $(head -3 "$WORK/out.txt")"
echo "ok: kovalin played the show headless and ended after ${elapsed_ms} ms, status 0"

# --- kvl-render still and kvl-play paused agree -------------------------------------------------
start_xvfb
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
ae() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# In the fade in, in a scene, on both sides of a scene change, a row change within a scene, the
# fade out, and the end itself.
for t in 1.5 12 39.983 40 50 58.5 94 95.5; do
    "$B/kvl-render" still "$t" "$WORK/still-$t.png" || fail "kvl-render still $t failed"
    "$B/kvl-play" --start "$t" --paused >"$WORK/play-out.txt" 2>"$WORK/play-err.txt" &
    SHOW_PID=$!
    win="$(wait_window 'kvl-play: kvl.dat' 60)" || fail "no kvl-play window at $t s"
    end=$((SECONDS + 20))
    until import -window "$win" "$WORK/shot.png" && [ "$(ae "$WORK/shot.png" "$WORK/still-$t.png")" = 0 ]; do
        [ $SECONDS -le $end ] || fail "kvl-play paused at $t s does not show kvl-render still $t ($(ae "$WORK/shot.png" "$WORK/still-$t.png") pixels differ)"
        sleep 0.2
    done
    kill "$SHOW_PID"; wait "$SHOW_PID" 2>/dev/null || true; SHOW_PID=""
done
[ "$(ae "$WORK/still-39.983.png" "$WORK/still-40.png")" != 0 ] || fail "the stills about the scene change are the same picture"
[ "$(ae "$WORK/still-94.png" "$WORK/still-95.5.png")" != 0 ] || fail "the fade out does not darken"
echo "ok: kvl-play paused and kvl-render still agree at 8 times"
"$B/kvl-render" still 95.6 "$WORK/late.png" 2>"$WORK/err.txt" && fail "a still after the end was drawn"
grep -q "T must be a show time from 0 to 95.5 seconds" "$WORK/err.txt" || fail "after the end: $(cat "$WORK/err.txt")"
"$B/kvl-render" sheet "$WORK/sheet.png" >/dev/null || fail "kvl-render sheet failed"
[ "$(identify -format '%wx%h' "$WORK/sheet.png")" = "$((4 * 400 + 5 * 8))x$((2 * (300 + 26) + 3 * 8))" ] ||
    fail "the sheet is not of five stills: $(identify "$WORK/sheet.png")"
echo "ok: stills stop at the show's end; the sheet holds the five scenes"

# --- a damaged running order --------------------------------------------------------------------
read -r offset size < <("$B/kvl-pack" list kvl.dat | awk '$3 == "show.run" { print $1, $2 }')
[ -n "$offset" ] || fail "no show.run in the package"
# Its row count (bytes 8-9) made one more than the entry holds.
printf '\x08' | dd of=kvl.dat bs=1 seek=$((offset + 8)) conv=notrunc status=none
set +e
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= "$KOVALIN" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt"
status=$?
set -e
[ "$status" -eq 0 ] || fail "a damaged running order: exit status $status"
grep -q "Can't load the running order (show.run: .*)!" "$WORK/err.txt" || fail "no box: $(cat "$WORK/err.txt")"
grep -q "^kovalin: the running order in \"$PWD/kvl.dat\" is damaged (show.run: .*): build the package again with \"kvl-pack build\"" \
    "$WORK/err.txt" || fail "no help line: $(cat "$WORK/err.txt")"
echo "ok: a damaged running order gives its box and help line: $(grep '^kovalin:' "$WORK/err.txt")"
