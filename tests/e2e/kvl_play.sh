#!/usr/bin/env bash
# kvl-play in a real window. Paused at a time, it shows pixel for pixel what kvl-render still
# draws there; keys seek by seconds and to scene changes, go back home, play and pause; the
# overlay comes and goes. A package rewritten with one animation changed shows within a second;
# one that does not load is reported while the last good one stays. Without its soundtrack it
# plays silent and says so once; a loop keeps it within its times; Esc and closing the window
# quit. Mistakes in the command line are refused.
# labels: x11 tools
# timeout: 240
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
need Xvfb xdotool import compare convert
B="$KVL_BIN_DIR"
for tool in kvl-play kvl-render kvl-gen kvl-pack wm_delete; do
    [ -x "$B/$tool" ] || fail "no $tool in $B"
done

# --- the command line ----------------------------------------------------------------------------
usage() {
    local want="$1" rc=0
    shift
    "$B/kvl-play" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" || rc=$?
    [ "$rc" = 2 ] || fail "kvl-play $* exited $rc, not 2"
    grep -q -- "$want" "$WORK/err.txt" || fail "kvl-play $*: standard error lacks '$want': $(cat "$WORK/err.txt")"
}
# The scenes and the show's end are the package's.
usage 'no scene "nope"; the scenes are fanclub buchty baba1 .* konec roruve$' --scene nope --package "$KVL_SHOW_DIR/kvl.dat"
usage "start must be a show time from 0 to 169.95" --start 170 --package "$KVL_SHOW_DIR/kvl.dat"
usage "loop takes A:B" --loop 20
usage "loop's A must come before its B" --loop 30:20
usage "give one" --start 10 --scene baba4
usage 'unexpected argument "kvl.dat"' kvl.dat
rc=0
"$B/kvl-play" --package "$WORK/none.dat" 2>"$WORK/err.txt" || rc=$?
[ "$rc" = 1 ] && grep -q "Can't open \"$WORK/none.dat\": file not found" "$WORK/err.txt" || fail "a missing package: status $rc, $(cat "$WORK/err.txt")"

# --- helpers -----------------------------------------------------------------------------------
prepare_show_dir
[ -f "$WORK/show/kvl.dat" ] && [ -f "$WORK/show/kvl.mp3" ] || fail "no generated media in '${KVL_SHOW_DIR:-}'"
start_xvfb
cd "$WORK/show"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

# still T [PACKAGE]: kvl-render's still of T, as $WORK/still-T.png (or still-T-new.png for another package)
still() {
    local name="$WORK/still-$1${2:+-new}.png"
    "$B/kvl-render" still "$1" "$name" --package "${2:-kvl.dat}" >/dev/null || fail "kvl-render still $1 failed"
    echo "$name"
}
ae() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# The window's picture, as $WORK/shot.png.
shoot() { import -window "$WIN" "$WORK/shot.png" || fail "no screenshot of the window"; }
# shows PNG [WHAT]: waits up to 20 s until the window shows exactly the picture.
shows() {
    local end=$((SECONDS + 20)) got
    while :; do
        shoot
        got="$(ae "$WORK/shot.png" "$1")"
        [ "$got" = 0 ] && return 0
        [ $SECONDS -le $end ] || fail "${2:-the window} does not show $(basename "$1") ($got pixels differ)"
        sleep 0.1
    done
}
# leaves PNG WHAT: waits up to 20 s until the window shows something else than the picture.
leaves() {
    local end=$((SECONDS + 20))
    until shoot; [ "$(ae "$WORK/shot.png" "$1")" != 0 ]; do
        [ $SECONDS -le $end ] || fail "$2"
        sleep 0.1
    done
}
# below PNG: the window's picture below the overlay's strips is the picture's.
below() {
    convert "$WORK/shot.png" -crop 800x520+0+80 +repage "$WORK/shot-below.png"
    convert "$1" -crop 800x520+0+80 +repage "$WORK/want-below.png"
    local got
    got="$(ae "$WORK/shot-below.png" "$WORK/want-below.png")"
    [ "$got" = 0 ] || fail "below the overlay the window is not $(basename "$1") ($got pixels differ)"
}
key() { xdotool key --window "$WIN" "$@"; }
# paused_at: the time of the last "paused at T s" line, once there is one more than $1 of them.
paused_at() {
    local end=$((SECONDS + 20))
    until [ "$(grep -c 'paused at' "$WORK/err.txt")" -gt "$1" ]; do
        [ $SECONDS -le $end ] || fail "kvl-play did not say where it paused: $(cat "$WORK/err.txt")"
        sleep 0.05
    done
    grep 'paused at' "$WORK/err.txt" | tail -n1 | sed 's/.*paused at \([0-9.]*\) s.*/\1/'
}
differ() { [ "$(ae "$1" "$2")" != 0 ] || fail "$(basename "$1") and $(basename "$2") are the same picture: the test would prove nothing"; }

# --- paused, seeking, the overlay -------------------------------------------------------------
s96="$(still 96.5)"; s97="$(still 97.5)"; s104="$(still 104)"; s103="$(still 103.9)"; s89="$(still 89)"
differ "$s96" "$s97"; differ "$s97" "$s104"; differ "$s104" "$s103"; differ "$s103" "$s89"

"$B/kvl-play" --start 96.5 --paused >"$WORK/out.txt" 2>"$WORK/err.txt" &
SHOW_PID=$!
WIN="$(wait_window 'kvl-play: kvl.dat' 60)" || fail "no window named 'kvl-play: kvl.dat'"
shows "$s96" "paused at 96.5, the window"
echo "ok: paused at 96.5 s the window shows kvl-render's still of 96.5, pixel for pixel"

key Right;       shows "$s97" "after Right (96.5 + 1 s)"
key Next;        shows "$s104" "after Page Down (the next scene change, 104 s)"
key shift+Left;  shows "$s103" "after Shift+Left (104 - 0.1 s)"
key Prior;       shows "$s89" "after Page Up (the scene change before 103.9 s, 89 s)"
key Home;        shows "$s96" "after Home (back to --start)"
echo "ok: Right, Page Down, Shift+Left, Page Up and Home land on 97.5, 104, 103.9, 89 and 96.5 s"

key Tab
leaves "$s96" "Tab showed no overlay"
below "$s96"
key Tab;         shows "$s96" "after Tab again (no overlay)"
echo "ok: Tab shows the overlay over the top of the frame and hides it again"

key space
leaves "$s96" "Space did not play"
key space
t="$(paused_at 0)"
awk -v t="$t" 'BEGIN { exit !(t > 96.5 && t < 169.95) }' || fail "played from 96.5 s and paused at $t s"
shows "$(still "$t")" "paused at $t s after playing, the window"
echo "ok: Space played and paused again at $t s, which the window shows as kvl-render still $t"

# --- the package rewritten ---------------------------------------------------------------------
cd "$WORK"
"$B/kvl-gen" --export my-show --ani-text >/dev/null || fail "kvl-gen --export failed"
# baba4's first object 120 pixels to the right in every frame.
awk '/"keys": \[/ { n++ }
     n == 1 && /^ +\[/ { match($0, /\[[-0-9.e]+/); x = substr($0, RSTART + 1, RLENGTH - 1) + 120
                        $0 = substr($0, 1, RSTART) x substr($0, RSTART + RLENGTH) }
     { print }' my-show/baba4.json >edited.json
mv edited.json my-show/baba4.json
"$B/kvl-pack" build my-show new.dat >/dev/null || fail "kvl-pack build of the edited show failed"
new96="$(still 96.5 new.dat)"
differ "$s96" "$new96"
key Home;        shows "$s96" "after Home"
"$B/kvl-pack" build my-show show/kvl.dat --force >/dev/null || fail "kvl-pack build over the package failed"
shows "$new96" "after the package was rebuilt, the window"
grep -q "reloaded kvl.dat (shown [0-9.]* s after the change)" "$WORK/err.txt" ||
    fail "no reload reported: $(cat "$WORK/err.txt")"
delay="$(grep 'reloaded kvl.dat' "$WORK/err.txt" | tail -n1 | sed 's/.*shown \([0-9.]*\) s.*/\1/')"
awk -v d="$delay" 'BEGIN { exit !(d < 1.0) }' || fail "the rebuilt package showed $delay s after the change"
echo "ok: kvl-pack build over the package: the changed animation shows at the same time, $delay s after the change"

printf 'not a package' >broken.tmp
mv broken.tmp show/kvl.dat
end=$((SECONDS + 20))
# The reload checks the package as kvl-pack check does: each problem on a line of its own, then
# what kvl-play does about it.
until grep -q "^kvl-play: kvl.dat: not a package file: .*" "$WORK/err.txt" &&
      grep -q "^kvl-play: Showing the last package that loaded.$" "$WORK/err.txt"; do
    [ $SECONDS -le $end ] || fail "a package that does not load was not reported: $(cat "$WORK/err.txt")"
    sleep 0.05
done
leaves "$new96" "the window does not show the message"
below "$new96"
cp new.dat show/kvl.dat
shows "$new96" "after the good package came back, the window"
echo "ok: a package that does not load is reported in the window and on standard error; the last good one stays"

key Escape
wait_exit "$SHOW_PID" 20 || fail "Esc did not end kvl-play within 20 s"
SHOW_PID=""
[ "$EXIT_STATUS" = 0 ] || fail "Esc: exit status $EXIT_STATUS"
echo "ok: Esc quits with status 0"

# --- silent, a scene, a loop, closing the window --------------------------------------------------
cd "$WORK/show"
"$B/kvl-play" --music missing.mp3 --scene FORMULE.ani --loop 142.5:143 >"$WORK/out.txt" 2>"$WORK/err.txt" &
SHOW_PID=$!
WIN="$(wait_window 'kvl-play: kvl.dat' 60)" || fail "no window for the silent run"
# Wall-clock time drives the show: once it has gone back to the loop's start twice, it plays
# inside the loop.
end=$((SECONDS + 20))
until [ "$(grep -c 'looped back to 142.500 s' "$WORK/err.txt")" -ge 2 ]; do
    [ $SECONDS -le $end ] || fail "the loop did not go round twice: $(cat "$WORK/err.txt")"
    sleep 0.05
done
key space
t="$(paused_at 0)"
awk -v t="$t" 'BEGIN { exit !(t >= 142.5 && t < 143) }' || fail "looping 142.5:143 it paused at $t s"
shows "$(still "$t")" "paused at $t s in the loop, the window"
key Home;        shows "$(still 142)" "after Home (the start of --scene formule)"
[ "$(grep -c "Can't play missing.mp3! Previewing without sound." "$WORK/err.txt")" = 1 ] ||
    fail "the silent preview should say so once: $(cat "$WORK/err.txt")"
"$B/wm_delete" "$WIN"
wait_exit "$SHOW_PID" 20 || fail "closing the window did not end kvl-play within 20 s"
SHOW_PID=""
[ "$EXIT_STATUS" = 0 ] || fail "closing the window: exit status $EXIT_STATUS"
echo "ok: silent without its soundtrack (said once), --scene starts at 142 s, --loop 142.5:143 keeps to it, closing the window quits"
