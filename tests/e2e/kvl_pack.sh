#!/usr/bin/env bash
# kvl_pack.sh -- drives kvl-pack: round trip, refusals, hostile entry names, checks, exit codes.
# labels: tools
# timeout: 60
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tool_run.bash"
need_tools kvl-pack kvl-damage

# Runs kvl-pack with the expected exit status (run_tool).
expect_rc() { run_tool "$1" kvl-pack "${@:2}"; }

le32() {
    local v=$(($1 & 0xFFFFFFFF)) bytes
    printf -v bytes '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $((v >> 24))
    printf "$bytes"
}

# craft OUT NAME DATA [NAME DATA...]: a package with the directory exactly in the given order.
craft() {
    local out=$1
    shift
    local n=$(($# / 2)) offset=$((4 + 32 * ($# / 2))) args=("$@") i
    {
        le32 "$n"
        for ((i = 0; i < ${#args[@]}; i += 2)); do
            le32 "$offset"
            printf '%s' "${args[i]}"
            head -c $((28 - ${#args[i]})) /dev/zero
            offset=$((offset + ${#args[i + 1]}))
        done
        for ((i = 1; i < ${#args[@]}; i += 2)); do printf '%s' "${args[i]}"; done
    } >"$out"
}

# --- round trip: create, list, check, extract, create again -----------------------------------
mkdir -p src/baba src/deep/er/still src/fanclub
printf 'fanclub\0\0\x0c\0\x01\0' >src/title.ani   # an animation header with no objects, not one of the show's
head -c 4099 /dev/urandom >src/baba/kasi.pcx
: >src/empty
printf 'z' >src/deep/er/still/z
printf '27' >"src/$(printf 'q%.0s' $(seq 26))x"
head -c 300 /dev/urandom >src/fanclub/a-b.pcx

expect_rc 0 create pkg.dat src
[ -z "$(ls "$T" | grep -v -e '^pkg.dat$' -e '^src$' -e 'txt$')" ] || fail "temporary files left beside pkg.dat"
expect_rc 0 list pkg.dat
cp "$T/out.txt" list.txt
(cd src && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >names.txt
[ "$(cut -d' ' -f3 list.txt)" = "$(cat names.txt)" ] || fail "list names differ from the sorted file names"
offset=$((4 + 32 * $(wc -l <names.txt)))
while read -r off size name; do
    [ "$off" -eq "$offset" ] || fail "$name at $off, expected $offset"
    [ "$size" -eq "$(stat -c %s "src/$name")" ] || fail "$name listed with size $size"
    cmp <(tail -c +$((off + 1)) pkg.dat | head -c "$size") "src/$name" || fail "$name data differ"
    offset=$((off + size))
done <list.txt
[ "$offset" -eq "$(stat -c %s pkg.dat)" ] || fail "package has bytes after the last entry"

expect_rc 0 check pkg.dat
[ "$(cat out.txt)" = "pkg.dat: ok 6 entries" ] || fail "check said: $(cat out.txt)"

expect_rc 0 extract pkg.dat out
diff -r src out >/dev/null || fail "extracted tree differs from the source"
while read -r name; do cmp "src/$name" "out/$name"; done <names.txt
expect_rc 0 create again.dat out
cmp pkg.dat again.dat || fail "packing the extracted tree gives other bytes"

expect_rc 0 extract pkg.dat some BABA/Kasi.PCX empty
[ "$(cd some && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = "./baba/kasi.pcx ./empty " ] ||
    fail "extracting two named entries wrote: $(cd some && find . -type f)"
expect_rc 1 extract pkg.dat none nosuch.ani
expect_err "nosuch.ani"
[ ! -e none ] || fail "extract of an absent name created its folder"

# --- a package whose pictures of one animation carry palettes of their own builds back the same --
mkdir small && "$KVL_BIN_DIR/kvl-damage" show small >/dev/null || fail "kvl-damage could not write the small show"
expect_rc 0 extract small/kvl.dat small-show
expect_rc 0 build small-show small-built.dat
cmp small/kvl.dat small-built.dat || fail "the unpacked small show does not build the same package"

# --- overwriting -------------------------------------------------------------------------------
cp pkg.dat kept.dat
expect_rc 1 create pkg.dat src/baba
expect_err "already exists"
cmp pkg.dat kept.dat || fail "create without --force changed the existing package"
expect_rc 0 create pkg.dat src/baba --force
expect_rc 0 list pkg.dat
[ "$(cat out.txt)" = "36 4099 kasi.pcx" ] || fail "forced create: $(cat out.txt)"
printf 'mine' >out/empty
expect_rc 1 extract kept.dat out
expect_err "already exists"
[ "$(cat out/empty)" = "mine" ] || fail "extract without --force replaced a file"
expect_rc 0 extract kept.dat out --force
cmp src/empty out/empty || fail "extract --force kept the old file"

# --- refused sources: nothing is written ---------------------------------------------------------
refuse_create() {   # refuse_create DIR MESSAGE-PART
    expect_rc 1 create refused.dat "$1"
    expect_err "$2"
    [ -z "$(ls "$T" | grep refused)" ] || fail "a refused create left $(ls "$T" | grep refused)"
}
mkdir -p upper/sub && printf x >upper/sub/Kasi.PCX && printf y >upper/ok
refuse_create upper '"sub/kasi.pcx"'
mkdir long && printf x >"long/$(printf 'q%.0s' $(seq 28))"
refuse_create long "27"
mkdir high && printf x >"high/caf$(printf '\xc3\xa9')"
refuse_create high "128"
mkdir empty-dir empty-dir/only-folders
refuse_create empty-dir "no files"
refuse_create no-such-dir "not a folder"

# --- hostile entry names never leave the target folder ---------------------------------------
abs="/kvl-e2e-abs-$$"
mkdir outside
for bad in "../x" "$abs" "a//b" 'a\b' "." "sub/../../x" "sub/" ""; do
    craft evil.dat "$bad" "EVIL" "good" "fine"
    rm -rf tgt && mkdir tgt
    expect_rc 1 extract evil.dat tgt/in --force
    expect_err "refused"
    [ ! -e tgt/in ] || fail "refused name \"$bad\": target folder was written"
    [ ! -e tgt/x ] && [ ! -e x ] && [ ! -e "$abs" ] || fail "name \"$bad\" escaped the target folder"
done

# A symbolic link inside the target folder is never followed, as a folder or as the file.
rm -rf tgt && mkdir tgt && ln -s "$T/outside" tgt/link && printf 'target' >outside/file
ln -s "$T/outside/file" tgt/file-link
craft links.dat "link/evil" "EVIL"
for force in "" "--force"; do
    expect_rc 1 extract links.dat tgt $force
    expect_err "symbolic link"
done
[ ! -e outside/evil ] || fail "extract followed a folder link out of the target"
craft link-file.dat "file-link" "EVIL"
expect_rc 1 extract link-file.dat tgt
expect_err "already exists"
expect_rc 0 extract link-file.dat tgt --force
[ "$(cat outside/file)" = "target" ] || fail "extract wrote through a link to a file"
[ ! -L tgt/file-link ] && [ "$(cat tgt/file-link)" = "EVIL" ] || fail "the link itself was not replaced"

# --- damaged packages --------------------------------------------------------------------------
craft unsorted.dat "b" "1" "a" "2" "Up.ani" "3" "a" "4"
expect_rc 1 check unsorted.dat
grep -qv '^unsorted.dat: ' out.txt && fail "a check line lacks the package path"
expect_out 'entry 1 "a": sorts before entry 0 "b"'
expect_out 'entry 2 "Up.ani": .*"up.ani"'
expect_out 'entry 3 "a": same name as entry 1'
expect_rc 0 list unsorted.dat
[ "$(cut -d' ' -f3 out.txt | tr '\n' ' ')" = "b a Up.ani a " ] || fail "list is not in directory order"

printf '\x05\x00\x00\x00' >short.dat
expect_rc 1 check short.dat
expect_out "^short.dat: not a package file: entry count 5 needs 164 bytes of directory, the file has 4$"
expect_rc 1 list short.dat
expect_err "^kvl-pack: Can't open \"short.dat\": not a package file: entry count 5 needs 164 bytes of directory, the file has 4$"
craft past.dat "a" "xy"
printf '\x40' | dd of=past.dat bs=1 seek=4 conv=notrunc status=none   # offset 64 > 38 bytes
expect_rc 1 check past.dat
expect_out 'entry 0 "a": offset 64 outside the data'
expect_rc 1 extract past.dat tgt2
[ ! -e tgt2 ] || fail "extract of a damaged package created its folder"
expect_rc 1 check missing.dat
expect_out "^missing.dat: cannot be opened"

# --- usage ---------------------------------------------------------------------------------------
expect_rc 0 --help
expect_out "usage: kvl-pack"
for c in create list extract check; do
    expect_rc 0 "$c" --help
    expect_out "usage: kvl-pack $c"
done
expect_rc 2
expect_rc 2 frobnicate
expect_rc 2 create only-one-arg
expect_rc 2 list
expect_rc 2 list a b
expect_rc 2 check pkg.dat --force
expect_rc 2 extract pkg.dat out --bogus
expect_err "unknown option"

echo "kvl-pack end-to-end: all passed"
