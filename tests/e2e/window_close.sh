#!/usr/bin/env bash
# Closing the window as a window manager does (WM_DELETE_WINDOW) ends the show with status 0.
# labels: x11
# timeout: 120
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
need Xvfb xdotool import identify
prepare_show_dir
start_xvfb
start_show_in_window
answer_question alt+n
win="$(wait_window Kovalin 60)" || fail "no window named Kovalin"
# Closed while the show plays, not while it is still starting.
wait_drawn "$win" 60 || fail "the window showed nothing but black for 60 s"
"$KVL_BIN_DIR/wm_delete" "$win"
expect_clean_exit 2
echo "ok: closing the window ended the show with status 0"
