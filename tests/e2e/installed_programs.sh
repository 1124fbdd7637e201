#!/usr/bin/env bash
# Every program an install puts in bin has its manual page in section 1, which man reads without
# a warning and which names every command and option the program's --help (and each of its
# commands' --help) names; and every program answers --version with the project's version.
# timeout: 120
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
: "${KVL_BUILD_DIR:?}" "${KVL_VERSION:?}"
need man lexgrog
prefix="$WORK/prefix"
cmake --install "$KVL_BUILD_DIR" --prefix "$prefix" >/dev/null
export LC_ALL=C.UTF-8 MANWIDTH=200

# The options a help text names: "--name" and "-x" standing as words of their own.
options_in() { grep -oE '(^|[][ (,])--?[a-z][a-z0-9-]*' | sed 's/^[][ (,]//' | sort -u; }
# The commands of program $1 that a help text names: listed under "commands:", one a line, or
# as the first word after the program's name in a usage line.
commands_in() {
    local help
    help="$(cat)"
    { sed -n '/^commands:/,/^$/p' <<<"$help" | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p'
      sed -n "s/^\(usage:\)\{0,1\} *$1 \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\2/p" <<<"$help"; } | sort -u
}

programs=()
for path in "$prefix"/bin/*; do
    program="$(basename "$path")"
    programs+=("$program")
    page="$prefix/share/man/man1/$program.1.gz"
    [ -f "$page" ] || fail "$program has no manual page: docs/man/$program.1.scd"
    warnings="$(man --warnings -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man warns about $program(1): $warnings"
    lexgrog "$page" >/dev/null || fail "lexgrog finds no NAME section in $program(1)"
    text="$(man --nh --nj -l "$page" | col -b)"

    version="$("$path" --version)" || fail "$program --version failed"
    [ "${version##* }" = "$KVL_VERSION" ] || fail "$program --version says '$version', not $KVL_VERSION"

    help="$("$path" --help)" || fail "$program --help failed"
    for command in $(commands_in "$program" <<<"$help"); do
        grep -qw -e "$command" <<<"$text" || fail "$program(1) does not mention the command $command"
        help+=$'\n'"$("$path" "$command" --help)" || fail "$program $command --help failed"
    done
    for option in $(options_in <<<"$help"); do
        grep -qe "$option\b" <<<"$text" || fail "$program(1) does not mention $option, which $program --help names"
    done
done
[ ${#programs[@]} -ge 3 ] || fail "only ${programs[*]} installed"
echo "ok: ${programs[*]}: manual pages, --help options in them, --version $KVL_VERSION"
