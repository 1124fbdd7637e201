#!/usr/bin/env bash
# edit_loop.sh -- save-to-seeing: from saving one animation text of the exported show to kvl-play
# showing the package that kvl-pack build --watch rebuilt from it. Both programs run headless
# (dummy drivers); each kvl-play line is stamped as it arrives, and the time runs from just before
# the save to the stamp of its "reloaded" line. Prints each round and the median, and beside it a
# full kvl-pack build of the same folder, in the same run, for the ratio.
#
#   bench/edit_loop.sh [BUILD] [ROUNDS]     (BUILD defaults to build/, ROUNDS to 9)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
B="${1:-$root/build}/bin"
rounds="${2:-9}"
W="$(mktemp -d)"
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$W"' EXIT
cd "$W"

"$B/kvl-gen" --export show >/dev/null
python3 - <<'PY'
# Two versions of one animation text that differ in one number of one key.
text = open("show/baba4.json").read()
key = text.index("[", text.index("[", text.index('"keys"')) + 1)
end = text.index(",", key)
number = float(text[key + 1:end])
for name, value in (("a.json", number), ("b.json", number + 2)):
    open(name, "w").write(text[:key + 1] + repr(value) + text[end:])
PY

ms() { echo $(((${2/./} - ${1/./}) / 1000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

t0=$EPOCHREALTIME
"$B/kvl-pack" build show full.dat >/dev/null
full=$(ms "$t0" "$EPOCHREALTIME")

"$B/kvl-pack" build --watch show kvl.dat >watch.out 2>watch.err &
PIDS+=($!)
until grep -q "^watching" watch.out; do sleep 0.05; done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The stamps: bash's clock as each line arrives, no process started per line.
"$B/kvl-play" --package kvl.dat --music none.mp3 2>&1 >/dev/null |
    while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >play.txt &
PIDS+=($!)
until grep -q "Previewing without sound" play.txt 2>/dev/null; do sleep 0.05; done
sleep 1

times=()
for ((i = 1; i <= rounds; i++)); do
    before=$(grep -c "reloaded" play.txt || true)
    version=$([ $((i % 2)) = 1 ] && echo b || echo a)
    t0=$EPOCHREALTIME
    cp "$version.json" show/baba4.json
    end=$((SECONDS + 20))
    until [ "$(grep -c "reloaded" play.txt || true)" -gt "$before" ]; do
        [ $SECONDS -le $end ] || { cat watch.out watch.err play.txt >&2; echo "no reload in round $i" >&2; exit 1; }
        sleep 0.01
    done
    shown=$(grep "reloaded" play.txt | tail -1 | cut -d' ' -f1)
    times+=("$(ms "$t0" "$shown")")
    echo "round $i: saved to shown $(ms "$t0" "$shown") ms; $(grep rebuilt watch.out | tail -1)"
    sleep 0.5
done
m=$(printf '%s\n' "${times[@]}" | median)
rebuilds=$(grep -o "rebuilt in [0-9]*" watch.out | grep -o "[0-9]*$" | median)
echo "save to seeing, median of $rounds: $m ms (the rebuild: $rebuilds ms); a full kvl-pack build: $full ms"
