#!/usr/bin/env bash
# Under a window manager, answering Yes gives a window that covers the whole screen.
# labels: x11
# timeout: 120
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
need Xvfb xdotool import
prepare_show_dir
start_xvfb
start_wm
start_show_in_window
answer_question alt+y
win="$(wait_window Kovalin 60)" || fail "no window named Kovalin"
# The window manager may take a moment to give the window the whole screen.
geometry=""
for _ in $(seq 1 50); do
    check_wm
    geometry="$(xdotool getwindowgeometry "$win" 2>/dev/null || true)"
    if echo "$geometry" | grep -q "Geometry: 1024x768"; then break; fi
    sleep 0.2
done
echo "$geometry"
echo "$geometry" | grep -q "Geometry: 1024x768" || fail "not full screen: $geometry"
import -window root "$WORK/shot.png"
xdotool key --window "$win" Escape 2>/dev/null || xdotool key Escape
expect_clean_exit 5
echo "ok: full screen window, status 0"
