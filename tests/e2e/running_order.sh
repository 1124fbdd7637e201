#!/usr/bin/env bash
# running_order.sh -- a show's own running order from the command line: show.json built into the
# package and printed back as the same text, an extracted folder that builds the same bytes, the
# order's mistakes by file, line and field with nothing written, the warnings, a damaged entry,
# the built-in order of a package without one, and --music.
# labels: tools
# timeout: 60
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tool_run.bash"
need_tools kvl-pack kvl-ani kvl-damage
B="$KVL_BIN_DIR"
expect_rc() { run_tool "$1" kvl-pack "${@:2}"; }
# entry PKG NAME: the bytes of one entry of the package.
entry() {
    local offset size
    read -r offset size < <("$B/kvl-pack" list "$1" | awk -v name="$2" '$3 == name { print $1, $2 }')
    tail -c +$((offset + 1)) "$1" | head -c "$size"
}

# The small show: the built-in show's twelve animations, 30 frames each, and no running order.
"$B/kvl-damage" show . >/dev/null
expect_rc 0 extract kvl.dat show
[ ! -e show/show.json ] || fail "a package without a running order extracted a show.json"

# --- three scenes of our own: a folder with show.json builds, and says so ------------------------
cat >show/show.json <<'EOF'
{
  "format": 1,
  // the grandma cycles, the baker juggles, she cycles off again
  "rows": [
    [0, "baba4.ani", 0],
    [12, "baba4.ani", 20],
    [15, "buchty.ani", 0],
    [24, "baba4.ani", 21],
    [30, null, 0]
  ],
  "end": 29.5,
  "fades": [
    {"animation": "baba4.ani", "from": 0, "to": 2, "in": true},
    {"animation": "baba4.ani", "from": 27.5, "to": 29.5, "in": false}
  ]
}
EOF
expect_rc 0 build show my.dat
expect_out "^show/show.json: the running order, 3 scenes, the show ends at 29.5 s$"
expect_out "^my.dat: ok "
expect_err "^kvl-pack: show/baba1.ani: warning: no row of the running order plays it$"
[ "$(grep -c 'warning: no row' err.txt)" = 10 ] || fail "not one warning per unplayed animation: $(cat err.txt)"

# The order comes back as its canonical text, which builds the same bytes; extract writes that
# text, and the extracted folder builds the same package.
expect_rc 0 order my.dat -o canon.json
[ ! -s out.txt ] && [ ! -s err.txt ] || fail "order -o printed: $(cat out.txt err.txt)"
grep -q '^    \[24.0, "baba4.ani", 21.0\],$' canon.json || fail "the canonical text lacks a row: $(cat canon.json)"
expect_rc 0 order my.dat
cmp out.txt canon.json || fail "order on standard output and into a file differ"
cp canon.json show/show.json
expect_rc 0 build show canon.dat
cmp canon.dat my.dat || fail "the canonical text builds other bytes"
expect_rc 0 extract my.dat ex
cmp ex/show.json canon.json || fail "extract wrote another text than order"
[ ! -e ex/show.run ] || fail "extract wrote the entry's bytes beside its text"
expect_rc 0 build ex ex.dat
cmp ex.dat my.dat || fail "the extracted folder builds another package"
expect_rc 1 order my.dat -o canon.json
expect_err "\"canon.json\" already exists; use --force"
expect_rc 0 order my.dat -o canon.json --force

# Without show.run the package plays the built-in order, and order says so.
expect_rc 0 order kvl.dat
expect_err "^kvl-pack: \"kvl.dat\" has no running order (show.run); it plays the built-in one"
expect_out '^  "end": 169.95,$'
rm ex/show.json
expect_rc 0 build ex built-in.dat
expect_out "^ex: no show.json; the package plays the built-in running order (12 scenes, the show ends at 169.95 s)$"

# --- the show times of each frame beside its keys ------------------------------------------------
run_tool 0 kvl-ani dump --package my.dat baba4.ani -o noted.json
grep -q '^        \[.*\],  // 0.00 s$' noted.json || fail "frame 0 of baba4 is not noted at 0 s"
[ "$(grep -c '  // 12.30 s, 24.00 s$' noted.json)" -gt 0 ] || fail "frame 21 of baba4 is not noted at both its times"
run_tool 0 kvl-ani build noted.json -o noted.ani
cmp noted.ani <(entry my.dat baba4.ani) || fail "a text with its show times builds other bytes"
run_tool 0 kvl-ani dump ex/baba4.ani --order canon.json
cmp out.txt noted.json || fail "dump of the file with --order differs from dump of the package"
run_tool 0 kvl-ani dump ex/baba1.ani --order canon.json
expect_err '"baba1.ani" is played by no row of "canon.json"; no show times written'
grep -q '//' out.txt && fail "an animation the order does not play got show times"

# --- mistakes by file, line and field; nothing is written --------------------------------------
mistake() {   # mistake SED-EXPRESSION MESSAGE
    sed "$1" canon.json >show/show.json
    expect_rc 1 build show broken.dat
    expect_err "$2"
    [ ! -e broken.dat ] || fail "a build with a bad show.json wrote its package"
}
mistake 's/\[24.0,/[14.0,/' '^kvl-pack: show/show.json:7: rows\[3\]: times must ascend: 14 follows 15$'
mistake 's/"baba4.ani", 20.0/"baba4.ani", 30.0/' \
    '^kvl-pack: show/show.json:5: rows\[1\]: frame 30 of "baba4.ani", which has 30 frames: a row.s frame must be below 30$'
mistake 's/"buchty.ani"/"buchta.ani"/' '^kvl-pack: show/show.json:6: rows\[2\]: "buchta.ani" is not in the package$'
mistake 's/"end": 29.5/"end": 31/' '^kvl-pack: show/show.json:10: end: 31 s is after the closing row at 30 s'
mistake 's/"from": 27.5/"from": "late"/' '^kvl-pack: show/show.json:13: fades\[1\].from: from must be a number, not a string$'
mistake 's/"format": 1/"format": 2/' '^kvl-pack: show/show.json:2: format: is 2; this program reads format 1$'

# --- a damaged entry: check names it, extract keeps its bytes ------------------------------------
mkdir raw
head -c 50 my.dat >raw/show.run
expect_rc 0 create damaged.dat raw
expect_rc 1 check damaged.dat
expect_out '^damaged.dat: "show.run": not a running order: it does not start with "KVRO"$'
expect_rc 0 extract damaged.dat raw-out
expect_err 'entry show.run: not a running order: it does not start with "KVRO"; written as it is$'
cmp raw-out/show.run raw/show.run || fail "extract changed a damaged running order"

# --- the soundtrack ------------------------------------------------------------------------------
"$B/kvl-damage" soundtrack . >/dev/null
expect_rc 0 check my.dat --music kvl.mp3
expect_out '^my.dat: "show.run": end: warning: the music goes on for [0-9.]* s after the show ends'
expect_out "^my.dat: ok "
cp canon.json show/show.json
expect_rc 0 build show music.dat --music kvl.mp3
expect_err '^kvl-pack: show/show.json:10: end: warning: the music goes on for'
expect_rc 1 check my.dat --music nosuch.mp3
expect_err '^kvl-pack: Can.t read "nosuch.mp3": No such file or directory$'
expect_rc 1 check my.dat --music canon.json
expect_err '^kvl-pack: Can.t read "canon.json": not an MP3 file$'

# --- usage ---------------------------------------------------------------------------------------
expect_rc 0 order --help
expect_out "usage: kvl-pack order"
expect_rc 2 order
expect_rc 2 check my.dat --music
expect_err "needs a path"
expect_rc 2 list my.dat --music kvl.mp3
expect_err "^kvl-pack: --music belongs to build and check$"

echo "running_order: ok"
