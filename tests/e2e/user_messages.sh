#!/usr/bin/env bash
# user_messages.sh -- the messages of the mistakes a new user makes, one row each: the show's
# start-up boxes and the help line after them, a file that is no package given to every tool,
# and kvl-render's refusals. Each row: the exit status and the lines standard error must hold.
# labels: tools
# timeout: 120
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/need.bash"
source "$(dirname "${BASH_SOURCE[0]}")/tool_run.bash"
need setpriv
need_tools kovalin kvl-render kvl-pack kvl-ani kvl-play kvl-damage
: "${KVL_SHOW_DIR:?KVL_SHOW_DIR must name the folder of the generated show}"
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

kvl-damage() { "$KVL_BIN_DIR/kvl-damage" "$@"; }
kvl-damage show "$T" >/dev/null
mp3="$KVL_SHOW_DIR/kvl.mp3"

# show FOLDER WANT_LINE...: the show started in FOLDER exits 0 and prints each line whole.
show() {
    local dir=$1 rc=0
    shift
    (cd "$dir" && "$KVL_BIN_DIR/kovalin" </dev/null >"$T/out.txt" 2>"$T/err.txt") || rc=$?
    [ "$rc" -eq 0 ] || { cat "$T/err.txt" >&2; fail "the show in $dir exited $rc, expected 0"; }
    local line
    for line in "$@"; do
        grep -qxF -- "$line" "$T/err.txt" || { cat "$T/err.txt" >&2; fail "the show's standard error lacks the line: $line"; }
    done
}

# A folder for each start-up case: what it holds decides which box comes.
mkdir empty no-music bad-music unreadable-music mp3-package
for d in no-music bad-music unreadable-music; do cp "$KVL_SHOW_DIR/kvl.dat" "$d/"; done
printf 'this is no MP3\n' >bad-music/kvl.mp3
cp "$mp3" unreadable-music/kvl.mp3 && chmod 000 unreadable-music/kvl.mp3
cp "$mp3" mp3-package/kvl.dat && cp "$mp3" mp3-package/kvl.mp3
run_here="run the show from its folder (the one holding kvl.dat and kvl.mp3), or with the installed launcher \"kovalin\""

show empty "Error: Can't open kvl.dat!" \
    "kovalin: no kvl.dat in the working folder \"$T/empty\": $run_here"
show no-music "Error: Can't play kvl.mp3!" \
    "kovalin: no kvl.mp3 in the working folder \"$T/no-music\": the soundtrack must lie beside kvl.dat"
show bad-music "Error: Can't play kvl.mp3!" \
    "kovalin: \"$T/bad-music/kvl.mp3\": not an MP3 file the show can play; the soundtrack must be an MP3"
# Root reads any file: the unreadable case then runs as nobody, in a folder nobody may enter.
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$T"
    rc=0
    (cd unreadable-music && setpriv --reuid=65534 --regid=65534 --clear-groups "$KVL_BIN_DIR/kovalin" \
        </dev/null >"$T/out.txt" 2>"$T/err.txt") || rc=$?
    [ "$rc" -eq 0 ] || fail "the show as nobody exited $rc"
    grep -qxF "kovalin: \"$T/unreadable-music/kvl.mp3\": cannot be read: Permission denied" "$T/err.txt" ||
        { cat "$T/err.txt" >&2; fail "no line on the unreadable soundtrack"; }
else
    show unreadable-music "Error: Can't play kvl.mp3!" \
        "kovalin: \"$T/unreadable-music/kvl.mp3\": cannot be read: Permission denied"
fi
SDL_AUDIODRIVER=bogus show "$KVL_SHOW_DIR" "Error: Can't initialize sound device!" \
    "kovalin: no sound output could be opened; SDL_AUDIODRIVER=dummy plays the show without sound"

# The soundtrack given as the package: "not a package file" first, the same words from each.
size=$(stat -c %s "$mp3")
count=$(od -An -t d4 -N4 "$mp3" | tr -d ' ')
if [ "$count" -lt 0 ]; then
    why="not a package file: negative entry count $count"
else
    why="not a package file: entry count $count needs $((4 + 32 * count)) bytes of directory, the file has $size"
fi
show mp3-package "Error: Can't open kvl.dat ($why)!" "kovalin: \"$T/mp3-package/kvl.dat\": $why; $run_here"
no_package="Can't open \"$mp3\": $why"
while IFS='|' read -r tool args; do
    # shellcheck disable=SC2086
    run_tool 1 "$tool" $args
    expect_err "^$tool: $no_package\$"
done <<EOF
kvl-render|still 10 x.png --package $mp3
kvl-render|anim baba4.ani 1 x.png --package $mp3
kvl-pack|list $mp3
kvl-pack|extract $mp3 out
kvl-ani|dump --package $mp3 baba4.ani
kvl-play|--package $mp3
EOF
run_tool 1 kvl-pack check "$mp3"
grep -qxF "$mp3: $why" "$T/out.txt" || { cat "$T/out.txt" >&2; fail "kvl-pack check does not say: $why"; }

# kvl-render's refusals: status, then the line standard error must hold.
pkg="$T/kvl.dat"
mkdir -p frames readonly
while IFS='|' read -r want args line; do
    # shellcheck disable=SC2086
    run_tool "$want" kvl-render $args --package "$pkg"
    grep -qF -- "$line" "$T/err.txt" || { cat "$T/err.txt" >&2; fail "kvl-render $args: standard error lacks: $line"; }
    grep -q 'tmp-' "$T/err.txt" && fail "kvl-render $args shows a temporary name: $(cat "$T/err.txt")"
    [ ! -s "$T/out.txt" ] || fail "kvl-render $args printed on standard output: $(cat "$T/out.txt")"
done <<EOF
2|still 10 x.jpg|kvl-render: output "x.jpg" must end in .png
2|sheet x.gif|kvl-render: output "x.gif" must end in .png
1|anim baba4.ani 9999 x.png|kvl-render: frame 9999 is outside "baba4.ani": its frames run from 0 to
1|anim baba4.ani -1 x.png|kvl-render: frame -1 is outside "baba4.ani"
0|frames frames --from 1 --to 1.02|kvl-render: 2 frames in "frames"
1|frames frames --from 1 --to 1.04|kvl-render: "frames/frame_00000.png" and 1 more frames already exist; use --force to replace them
0|frames frames --from 1 --to 1.04 --force|kvl-render: 3 frames in "frames"
1|video /nonexistent/x.mp4 --from 1 --to 1.1 --music $mp3|kvl-render: Can't write "/nonexistent/x.mp4": No such file or directory
1|still 10 /nonexistent/x.png|kvl-render: Can't write "/nonexistent/x.png": No such file or directory
EOF
[ ! -e x.png ] && [ ! -e x.jpg ] || fail "a refused command wrote its output"
echo "user messages: ok"
