#!/usr/bin/env bash
# edit_loop.sh -- the maker's edit loop: kvl-pack build --watch rebuilds a show folder on each
# save and keeps the last good package when an edit breaks it, naming the file, line and field;
# Ctrl-C ends it cleanly. kvl-play checks each package it reloads as kvl-pack check does, keeps
# playing the last good one and says what is wrong; it prints no line per picture unless
# --verbose.
# labels: tools
# timeout: 90
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tool_run.bash"
need_tools kvl-pack kvl-play
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$T"' EXIT

# wait_for FILE PATTERN [COUNT]: until FILE has COUNT lines (default 1) matching PATTERN, 20 s at most.
wait_for() {
    local end=$((SECONDS + 20))
    local n
    until n=$(grep -c -- "$2" "$1" 2>/dev/null || true); [ "${n:-0}" -ge "${3:-1}" ]; do
        [ $SECONDS -le $end ] || { cat "$1" >&2; fail "$1 never showed '$2'"; }
        sleep 0.05
    done
}

# --- kvl-pack build --watch ----------------------------------------------------------------------
cp -r "$KVL_SOURCE_DIR/examples/bounce" show
"$KVL_BIN_DIR/kvl-pack" build --watch show b.dat >watch.out 2>watch.err &
WATCH=$!
PIDS+=("$WATCH")
wait_for watch.out "^watching show"
[ -f b.dat ] || fail "the first build wrote no package"
cp b.dat first.dat

# A saved change to the figure text: one rebuild, which says what changed and packs the change.
sed -i 's/"x": 120/"x": 140/' show/bounce.fig.json
wait_for watch.out "^b.dat: rebuilt in [0-9]* ms (bounce.fig.json changed; 1 converted)"
! cmp -s b.dat first.dat || fail "the rebuilt package is the first one"
run_tool 0 kvl-pack check b.dat
cp b.dat good.dat

# An editor that writes a temporary file and renames it over the text is one change to the text.
sed 's/"x": 140/"x": 160/' show/bounce.fig.json >show/tmp-save && mv show/tmp-save show/bounce.fig.json
wait_for watch.out "^b.dat: rebuilt in [0-9]* ms (bounce.fig.json changed; 1 converted)" 2
cp b.dat good.dat

# A broken edit names the file, line and field, and the last good package stays.
sed -i 's/"turn": 720/"turn": "720"/' show/bounce.fig.json
wait_for watch.out "^b.dat: not rebuilt (bounce.fig.json changed); the last good package stays"
grep -q "show/bounce.fig.json:[0-9]*: objects\[0\].keys\[6\].turn" watch.err || { cat watch.err >&2; fail "the broken edit's message lacks file, line and field"; }
cmp -s b.dat good.dat || fail "a failed rebuild replaced the last good package"

# A changed running order recompiles the figure that depends on it.
sed -i 's/"turn": "720"/"turn": 720/' show/bounce.fig.json
wait_for watch.out "^b.dat: rebuilt" 3
sed -i 's/"end": \([0-9.]*\)/"end": \1 /' show/show.json
wait_for watch.out "^b.dat: rebuilt in [0-9]* ms (show.json changed; 1 converted)"

# Ctrl-C ends the watch: status 0, no temporary file left beside the package.
kill -INT "$WATCH"
rc=0
wait "$WATCH" || rc=$?
[ "$rc" = 0 ] || fail "kvl-pack build --watch ended with status $rc on Ctrl-C"
grep -q "^stopped watching show" watch.out || fail "no word that the watch stopped"
[ -z "$(ls -A | grep -v -e '\.dat$' -e '^show$' -e '^watch\.' -e 'txt$')" ] || fail "files left behind: $(ls -A)"

# --- kvl-play's reload: the generated show, whose running order the preview plays ------------------
[ -f "${KVL_SHOW_DIR:-}/kvl.dat" ] || fail "no generated show in '${KVL_SHOW_DIR:-}'"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cp "$KVL_SHOW_DIR/kvl.dat" good.dat
cp good.dat p.dat
"$KVL_BIN_DIR/kvl-play" --package p.dat --music none.mp3 >play.out 2>play.err &
PLAY=$!
PIDS+=("$PLAY")
wait_for play.err "Previewing without sound"
sleep 0.3
# The show could load this package (no row plays the added animation), but the check refuses it.
mkdir broken && (cd broken && "$KVL_BIN_DIR/kvl-pack" extract ../good.dat . >/dev/null) &&
    head -c 12 /dev/zero >broken/zz.ani && "$KVL_BIN_DIR/kvl-pack" create broken.dat broken
cp broken.dat p.tmp && mv p.tmp p.dat
wait_for play.err "Showing the last package that loaded"
grep -q '^kvl-play: p.dat: "zz.ani": 12 bytes, shorter than the 13-byte header' play.err ||
    { cat play.err >&2; fail "kvl-play does not say what the check found"; }
kill -0 "$PLAY" 2>/dev/null || fail "kvl-play stopped on a package the check refuses"
grep -q "^kvl-play: reloaded" play.err && fail "kvl-play reloaded a package the check refuses"
cp good.dat p.tmp && mv p.tmp p.dat
wait_for play.err "^kvl-play: reloaded p.dat"
kill "$PLAY"
wait "$PLAY" 2>/dev/null || true
grep -q "([0-9]*,[0-9]*)$" play.out && fail "kvl-play printed picture lines without --verbose: $(head -3 play.out)"

"$KVL_BIN_DIR/kvl-play" --package p.dat --music none.mp3 --verbose >verbose.out 2>verbose.err &
PLAY=$!
PIDS+=("$PLAY")
wait_for verbose.out "^[a-z0-9]*/[a-z0-9]*\.pcx([0-9]*,[0-9]*)$"
kill "$PLAY"
wait "$PLAY" 2>/dev/null || true
echo "edit_loop: ok"
