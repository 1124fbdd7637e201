#!/usr/bin/env bash
# In a real window: answer No, find the "Kovalin" window, take a screenshot, press Esc, and see
# the show end with status 0 within two seconds.
# labels: x11
# timeout: 120
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
need Xvfb xdotool import identify
prepare_show_dir
start_xvfb
start_show_in_window
answer_question alt+n
win="$(wait_window Kovalin 60)" || fail "no window named Kovalin"
wait_drawn "$win" 60 || fail "the window showed nothing but black for 60 s"
mv "$WORK/drawn.png" "$WORK/shot.png"
size="$(identify -format '%wx%h' "$WORK/shot.png")"
[ "$size" = "800x600" ] || fail "window is $size, not 800x600"
if [ -n "${KVL_SCREENSHOT_DIR:-}" ]; then cp "$WORK/shot.png" "$KVL_SCREENSHOT_DIR/window.png"; fi
xdotool key --window "$win" Escape 2>/dev/null || xdotool key Escape
expect_clean_exit 2
echo "ok: window 800x600, Esc ended the show with status 0"
