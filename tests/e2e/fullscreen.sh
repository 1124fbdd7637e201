#!/usr/bin/env bash
# Under a window manager, answering Yes gives a window that covers the whole screen.
# labels: x11
# timeout: 120
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
prepare_show_dir
start_xvfb
start_wm
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
cd "$WORK/show"
"$KOVALIN" >"$WORK/out.txt" 2>"$WORK/err.txt" &
SHOW_PID=$!
answer_question alt+y
win="$(wait_window Kovalin 60)" || fail "no window named Kovalin"
# The window manager may take a moment to give the window the whole screen.
geometry=""
for _ in $(seq 1 50); do
    geometry="$(xdotool getwindowgeometry "$win" 2>/dev/null || true)"
    if echo "$geometry" | grep -q "Geometry: 1024x768"; then break; fi
    sleep 0.2
done
echo "$geometry"
echo "$geometry" | grep -q "Geometry: 1024x768" || fail "not full screen: $geometry"
import -window root "$WORK/shot.png"
xdotool key --window "$win" Escape 2>/dev/null || xdotool key Escape
wait_exit "$SHOW_PID" 5 || fail "the show did not end after Esc"
SHOW_PID=""
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
echo "ok: full screen window, status 0"
