# need.bash -- "need PROGRAM..." stops a test at its start when a program it runs is missing, and
# names the Debian package that provides it (from the "programs:" notes of scripts/deps.txt).
# Sourced, not run.

# Prints the package of scripts/deps.txt whose "programs:" note (the comment line right above the
# package) lists $1, or nothing.
package_of() {
    local deps="${KVL_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}/scripts/deps.txt"
    awk -v want="$1" '
        /^# *programs:/ {
            listed = 0
            sub(/^# *programs:/, "")
            for (i = 1; i <= NF; ++i) if ($i == want) listed = 1
            next
        }
        /^[^#]/ && NF { if (listed) { print $1; exit } listed = 0 }' "$deps" 2>/dev/null
}

need() {
    local program package
    for program in "$@"; do
        command -v "$program" >/dev/null 2>&1 && continue
        package="$(package_of "$program")"
        echo "FAIL: $program is not installed: this test needs the Debian package ${package:-providing it}" \
             "(scripts/install-deps installs every package of scripts/deps.txt)" >&2
        exit 1
    done
}
