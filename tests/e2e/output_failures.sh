#!/usr/bin/env bash
# output_failures.sh -- every tool that writes, against a full disk (the file size limit, with
# SIGXFSZ ignored so that writes fail with EFBIG), an unwritable folder, and SIGINT and SIGTERM
# landing while it writes. Each case: exit status 1 (or death by the signal), a message naming the
# file and the reason, no partial or temporary file left, and the existing output unchanged.
#
# Half-way for real: the tool runs with stop_in_write.so preloaded, which stops it with SIGSTOP
# in the middle of its first write to a temporary output file; the test sees the half-written
# temporary file, sends the signal and SIGCONT. kvl-render video writes frames to ffmpeg, which
# writes the file: there the test waits until ffmpeg's temporary file has bytes.
# labels: tools
# timeout: 300
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/need.bash"
source "$(dirname "${BASH_SOURCE[0]}")/tool_run.bash"
need_tools kvl-pack kvl-render kvl-gen kvl-ani kvl-pcx stop_in_write.so
need ffmpeg setpriv
: "${KVL_SHOW_DIR:?KVL_SHOW_DIR must name the folder of the generated show}"
pkg="$KVL_SHOW_DIR/kvl.dat"
mp3="$KVL_SHOW_DIR/kvl.mp3"

# Inputs: the package's files and the show folder, made once.
"$KVL_BIN_DIR/kvl-pack" extract "$pkg" src >/dev/null
"$KVL_BIN_DIR/kvl-gen" --export showdir --ani-text >/dev/null 2>&1
first_entry=$("$KVL_BIN_DIR/kvl-pack" list "$pkg" | awk 'NR == 1 { print $3 }')

# The table: name | the output whose old content must survive (under o/) | the command line.
# Folder outputs hold an old file at one of the names the tool writes.
table="$(cat <<EOF
pack-create|o/p.dat|kvl-pack create o/p.dat src --force
pack-extract|o/x/$first_entry|kvl-pack extract $pkg o/x --force
pack-build|o/b.dat|kvl-pack build showdir o/b.dat --force
render-still|o/s.png|kvl-render still 10 o/s.png --package $pkg
render-frames|o/f/frame_00000.png|kvl-render frames o/f --from 10 --to 10.05 --force --package $pkg
render-sheet|o/sh.png|kvl-render sheet o/sh.png 10 20 --package $pkg
render-anim|o/a.png|kvl-render anim baba4.ani 3 o/a.png --package $pkg
render-picture|o/pic.png|kvl-render picture baba4/head.pcx o/pic.png --package $pkg
render-video|o/v.mp4|kvl-render video o/v.mp4 --from 10 --to 16 --fps 10 --package $pkg --music $mp3
gen-out|o/kvl.dat|kvl-gen --out o
gen-export|o/e/baba4.fig.json|kvl-gen --export o/e --force
ani-build|o/a.ani|kvl-ani build showdir/baba4.json -o o/a.ani --force
ani-dump|o/a.json|kvl-ani dump src/baba4.ani -o o/a.json --force
pcx-from|o/p.pcx|kvl-pcx from-png showdir/baba4/head.png o/p.pcx --force
pcx-to|o/p.png|kvl-pcx to-png src/baba4/head.pcx o/p.png --force
EOF
)"

# A fresh output folder holding the old file.
prepare() {
    rm -rf o
    mkdir -p "$(dirname "$1")"
    printf 'OLD' >"$1"
}

leftovers() { find o -name '*.tmp-*'; }

# after CASE NAME OLD: no temporary file, the old output as it was.
after() {
    local what="$1 $2" left
    left="$(leftovers)"
    [ -z "$left" ] || fail "$what left temporary files: $left"
    [ "$(cat "$3")" = OLD ] || fail "$what replaced $3"
}

# expect_message CASE NAME REASON: exit status 1 and a line naming a file under o/ and the reason.
expect_message() {
    [ "$rc" -eq 1 ] || { cat err.txt >&2; fail "$1 $2 exited $rc, expected 1"; }
    grep -q "^${args[0]}: .*\"o/[^\"]*\".*$3" err.txt || { cat err.txt >&2; fail "$1 $2: no message naming the file with: $3"; }
    grep -q 'tmp-' err.txt && { cat err.txt >&2; fail "$1 $2 shows a temporary name"; }
    return 0
}

stopped() { [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = T ]; }
temporary_has_bytes() { [ -n "$(find o -name '*.tmp-*' -size +0 2>/dev/null)" ]; }

# interrupt NAME OLD SIGNAL COMMAND...: stops the tool half-way through writing, sends the signal.
interrupt() {
    local name=$1 old=$2 sig=$3 pid tries=0
    shift 3
    LD_PRELOAD="$KVL_BIN_DIR/stop_in_write.so" "$KVL_BIN_DIR/$@" >out.txt 2>err.txt &
    pid=$!
    until stopped "$pid" || { [ "$name" = render-video ] && temporary_has_bytes; }; do
        kill -0 "$pid" 2>/dev/null || fail "$sig $name ended before it was caught writing: $(cat err.txt)"
        ((++tries < 1200)) || { kill -KILL "$pid"; fail "$sig $name never reached its output"; }
        sleep 0.05
    done
    temporary_has_bytes || fail "$sig $name: no half-written temporary file when the signal came"
    kill -s "$sig" "$pid"
    kill -CONT "$pid" 2>/dev/null || true
    rc=0
    wait "$pid" || rc=$?
    local by_signal=$((128 + $(kill -l "$sig")))
    [ "$rc" -eq "$by_signal" ] || [ "$rc" -eq 1 ] || { cat err.txt >&2; fail "$sig $name exited $rc"; }
    after "$sig" "$name" "$old"
}

[ "$(id -u)" -eq 0 ] && chmod 755 "$T"
while IFS='|' read -r name old command; do
    read -r -a args <<<"$command"

    # A full disk: writes beyond 1 KiB fail with EFBIG.
    prepare "$old"
    rc=0
    (trap '' XFSZ && ulimit -f 1 && exec "$KVL_BIN_DIR/${args[0]}" "${args[@]:1}") >out.txt 2>err.txt || rc=$?
    expect_message full-disk "$name" "File too large"
    after full-disk "$name" "$old"

    # An unwritable folder (root writes anywhere, so root runs the tool as nobody).
    prepare "$old"
    find o -type d -exec chmod a-w,a+rx {} +
    rc=0
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups "$KVL_BIN_DIR/${args[0]}" "${args[@]:1}" \
            >out.txt 2>err.txt || rc=$?
    else
        "$KVL_BIN_DIR/${args[0]}" "${args[@]:1}" >out.txt 2>err.txt || rc=$?
    fi
    find o -type d -exec chmod u+w {} +
    expect_message unwritable "$name" "Permission denied"
    after unwritable "$name" "$old"

    for sig in INT TERM; do
        prepare "$old"
        interrupt "$name" "$old" "$sig" "${args[@]}"
    done
    echo "$name: ok"
done <<<"$table"

# ffmpeg ends with status 0 when the file fails only as it is closed, which a short video does:
# the file cut short must not take the old one's place.
prepare o/v.mp4
rc=0
(trap '' XFSZ && ulimit -f 1 && exec "$KVL_BIN_DIR/kvl-render" video o/v.mp4 --from 10 --to 10.5 --fps 10 \
    --package "$pkg" --music "$mp3") >out.txt 2>err.txt || rc=$?
args=(kvl-render)
expect_message full-disk render-video-short "cut short: .*File too large"
after full-disk render-video-short o/v.mp4
