#!/usr/bin/env bash
# Stills of the generated show, drawn by kvl-render, are not empty and carry the palette of the
# animation the schedule plays at their moment (whole, or halved in the closing fade); the
# contact sheet of the twelve scenes is drawn too.
# labels: tools
# timeout: 180
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/need.bash"
need identify compare

RENDER="${KVL_BIN_DIR:?KVL_BIN_DIR must name the folder holding kvl-render}/kvl-render"
[ -x "$RENDER" ] || { echo "FAIL: no kvl-render at $RENDER" >&2; exit 1; }
fail() { echo "FAIL: $*" >&2; exit 1; }

SHOW="${KVL_SHOW_DIR:-}"
for f in kvl.dat kvl.mp3; do
    [ -f "$SHOW/$f" ] || fail "no $f in '${SHOW}': the build generates the show's media (target kvl-media, KVL_MEDIA=ON)"
done

T="$(mktemp -d "${TMPDIR:-/tmp}/kvl-visual.XXXXXX")"
trap 'rm -rf "$T"' EXIT

# The 768 PLTE bytes of a PNG as decimal numbers, one per line.
plte() {
    local at
    at="$(grep -m1 -obUa PLTE "$1" | cut -d: -f1)"
    [ -n "$at" ] || fail "$1 has no PLTE chunk"
    od -An -v -tu1 -j "$((at + 4))" -N 768 "$1" | tr -s ' ' '\n' | sed '/^$/d'
}

render() {
    "$RENDER" "$@" --package "$SHOW/kvl.dat" >"$T/out.txt" 2>"$T/err.txt" || {
        cat "$T/err.txt" >&2
        fail "kvl-render $* failed"
    }
}

# time, scheduled animation, palette factor at that moment (1 or 0.5)
while read -r t entry factor; do
    render still "$t" "$T/still.png"
    render anim "$entry" 0 "$T/anim.png"
    plte "$T/anim.png" | awk -v f="$factor" '{ print int($1 * f) }' >"$T/want.txt"
    plte "$T/still.png" >"$T/got.txt"
    [ "$(wc -l <"$T/got.txt")" -eq 768 ] || fail "still at $t: PLTE does not hold 256 colours"
    cmp -s "$T/want.txt" "$T/got.txt" || fail "still at $t: palette is not that of $entry at factor $factor"

    # Pixels whose colour differs from that of index 0: the scene's drawing.
    background="rgb($(head -n3 "$T/got.txt" | paste -sd, -))"
    drawn="$(compare -metric AE "$T/still.png" \( -size 800x600 xc:"$background" \) null: 2>&1 || true)"
    drawn="${drawn%% *}"
    [[ "$drawn" =~ ^[0-9]+$ ]] || fail "still at $t: could not count its pixels ($drawn)"
    [ "$drawn" -ge 24000 ] || fail "still at $t: only $drawn of 480000 pixels drawn"
    echo "ok: $t s, $entry at factor $factor, $drawn pixels drawn"
done <<'EOF'
26 buchty.ani 1
44 baba1.ani 1
96.5 baba4.ani 1
124 nugeta.ani 1
146 formule.ani 1
157 konec.ani 1
163 konec.ani 0.5
EOF

render sheet "$T/sheet.png"
[ "$(identify -format '%wx%h' "$T/sheet.png")" = "1640x1010" ] || fail "the sheet has the wrong size"
echo "ok: contact sheet drawn"
