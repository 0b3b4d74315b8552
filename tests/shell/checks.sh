# shellcheck shell=bash
# Checks for the shell-driven tests, sourced by them: `check DESCRIPTION
# COMMAND...` runs the command, counts it as passed or failed and shows a
# failure's output; `pass` and `fail DESCRIPTION` count a check decided by
# the caller; `finish_checks` prints the tally and gives the status.
# $work must name a scratch folder.
# shellcheck disable=SC2154
passed=0
failed=0

pass() { passed=$((passed + 1)); }

fail() {
    failed=$((failed + 1))
    echo "FAILED: $*"
}

check() {
    local what=$1
    shift
    if "$@" >"$work/output" 2>&1; then
        pass
    else
        fail "$what"
        sed 's/^/    /' "$work/output"
    fi
}

finish_checks() {
    echo "$passed passed, $failed failed"
    ((failed == 0))
}
