#!/usr/bin/env bash
# In a real window: answer No, find the "Kovalin" window, take a screenshot, press Esc, and see
# the show end with status 0 within two seconds.
# labels: x11
# timeout: 120
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
prepare_show_dir
start_xvfb
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
cd "$WORK/show"
"$KOVALIN" >"$WORK/out.txt" 2>"$WORK/err.txt" &
SHOW_PID=$!
answer_question alt+n
win="$(wait_window Kovalin 60)" || fail "no window named Kovalin"
sleep 1
import -window "$win" "$WORK/shot.png"
size="$(identify -format '%wx%h' "$WORK/shot.png")"
[ "$size" = "800x600" ] || fail "window is $size, not 800x600"
if [ -n "${KVL_SCREENSHOT_DIR:-}" ]; then cp "$WORK/shot.png" "$KVL_SCREENSHOT_DIR/window.png"; fi
xdotool key --window "$win" Escape 2>/dev/null || xdotool key Escape
wait_exit "$SHOW_PID" 2 || fail "the show did not end within 2 s of Esc"
SHOW_PID=""
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
echo "ok: window 800x600, Esc ended the show with status 0"
