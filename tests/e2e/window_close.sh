#!/usr/bin/env bash
# Closing the window as a window manager does (WM_DELETE_WINDOW) ends the show with status 0.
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
"$KVL_BIN_DIR/wm_delete" "$win"
wait_exit "$SHOW_PID" 2 || fail "the show did not end within 2 s of the close request"
SHOW_PID=""
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
echo "ok: closing the window ended the show with status 0"
