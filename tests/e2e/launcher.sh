#!/usr/bin/env bash
# The installed launcher plays the show from its media folder and asks for flips in step with the
# display's refresh unless the user has set SDL12COMPAT_SYNC_TO_VBLANK. The program is replaced by
# a stand-in that reports what it was started with.
# timeout: 60
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
: "${KVL_BUILD_DIR:?KVL_BUILD_DIR must name the build folder}"
prefix="$WORK/prefix"
cmake --install "$KVL_BUILD_DIR" --prefix "$prefix" >/dev/null
program="$(find "$prefix" -path '*/kovalin/kovalin' -type f)"
[ -n "$program" ] || fail "no program installed under $prefix"
cat >"$program" <<'STUB'
#!/bin/sh
echo "${SDL12COMPAT_SYNC_TO_VBLANK-unset} $(pwd) $*"
STUB
chmod +x "$program"
mkdir -p "$prefix/share/kovalin"   # a build without generated media installs none
media="$(cd "$prefix/share/kovalin" && pwd)"
cd "$WORK"
check() {   # expected value, then the environment's setting (or "unset")
    local expected="$1" setting="$2" got
    if [ "$setting" = unset ]; then
        got="$(env -u SDL12COMPAT_SYNC_TO_VBLANK "$prefix/bin/kovalin" a b)"
    else
        got="$(SDL12COMPAT_SYNC_TO_VBLANK="$setting" "$prefix/bin/kovalin" a b)"
    fi
    [ "$got" = "$expected $media a b" ] || fail "with $setting: got '$got', expected '$expected $media a b'"
}
check 1 unset
check 0 0
check 1 1
check "" ""
echo "ok: the launcher syncs to the refresh unless told otherwise"
