# tool_run.bash -- for the scripts that drive the command-line tools: a private working folder,
# runs with an expected exit status, and checks of what they printed. Sourced, not run.
set -euo pipefail

: "${KVL_BIN_DIR:?KVL_BIN_DIR must name the folder holding the tools}"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
cd "$T"

fail() { echo "FAIL: $*" >&2; exit 1; }

# need_tools TOOL...: stops at once when a tool is not built.
need_tools() {
    local tool
    for tool in "$@"; do [ -x "$KVL_BIN_DIR/$tool" ] || fail "no $tool in $KVL_BIN_DIR"; done
}

# run_tool WANT TOOL ARGS...: runs the tool with the expected exit status; its output lands in
# $T/out.txt and $T/err.txt.
run_tool() {
    local want=$1 tool=$2 rc=0
    shift 2
    "$KVL_BIN_DIR/$tool" "$@" >"$T/out.txt" 2>"$T/err.txt" || rc=$?
    [ "$rc" -eq "$want" ] || { cat "$T/out.txt" "$T/err.txt" >&2; fail "$tool $* exited $rc, expected $want"; }
}
expect_err() { grep -q -- "$1" "$T/err.txt" || { cat "$T/err.txt" >&2; fail "standard error lacks: $1"; }; }
expect_out() { grep -q -- "$1" "$T/out.txt" || { cat "$T/out.txt" >&2; fail "standard output lacks: $1"; }; }
