# shellcheck shell=bash
# The progress a long batch shows on a terminal, a second after it starts.
# Each batch here outlasts that second whatever the engine, the sanitizers
# or qemu make of the tool's speed: its input pauses for longer, or its
# output waits that long in a full pipe (stalled_output.py).
seq -f 'Customer %03g' 1 100 >"$work/hundred"
run_with_input "$work/hundred" sign "$work/key" -
printf '%s\n' "$out" >"$work/hundred_issued"

# repeated FILE LINES: LINES lines, FILE's over and over.
repeated() {
    yes "$(<"$1")" | head -n "$2"
}

# 1000 keys to check, and a pipe of them that pauses in the middle for
# longer than the delay.
repeated "$work/hundred_issued" 1000 >"$work/checks"
paused="head -n 500 '$work/checks'; sleep 1.5; sed -n 501,1000p '$work/checks'"
# The tool, and the tool with its output held for longer than the delay
# (python3 -B writes no byte code into the source tree).
tool_words=$(printf '%q ' "${tool[@]}")
stalled=$(printf '%q ' python3 -B "$here/stalled_output.py" 1.2 "${tool[@]}")

# on_terminal CASE COMMAND: starts the shell command in the background with
# its standard error on a terminal, and its status after it; the cases
# wait side by side.
on_terminal() {
    # script runs its command with $SHELL, which a bare environment lacks.
    SHELL=$BASH timeout --kill-after=5 600 script -qec "$2; echo status \$?" /dev/null \
        >"$work/$1.typescript" &
}
# shown CASE: what the terminal showed, a line for each time the tool
# rewrote its line.
shown() {
    tr '\r' '\n' <"$work/$1.typescript"
}

if ((!windows)) && command -v script >/dev/null; then
    printf 'Ada\nBob\nCy\n' >"$work/few"
    printf 'a\n' >"$work/letter"
    repeated "$work/letter" 1000 >"$work/short_lines"
    on_terminal file "$stalled verify '$public' - <'$work/checks'"
    on_terminal pipe "$tool_words verify '$public' - < <($paused) >/dev/null"
    on_terminal few "$tool_words sign '$work/key' - <'$work/few' >/dev/null"
    on_terminal short_lines "$stalled sign '$work/key' - <'$work/short_lines'"
    # Off a terminal, a batch that lasts past the delay by its pause shows
    # none.
    run verify "$public" - < <(eval "$paused")
    [[ -z $err && $code == 0 ]] && pass || fail "progress shown off a terminal: $code '${err:0:200}'"
    wait

    # On a terminal a long batch shows its progress, and the time left when
    # its input is a file.
    for source in file pipe; do
        shown=$(shown $source)
        left=0
        grep -Eq '^[0-9]+ names, [0-9]+ a second, ([0-9]+ min )?[0-9]+ s left' <<<"$shown" && left=1
        if grep -Eq '^[0-9]+ names, [0-9]+ a second' <<<"$shown" && grep -q "^1000 names" <<<"$shown" &&
            grep -q 'status 0' <<<"$shown" && [[ $left == $([[ $source == file ]] && echo 1 || echo 0) ]]; then
            pass
        else
            fail "progress on a terminal, input from a $source: $(head -c 400 <<<"$shown")"
        fi
    done

    # On a terminal, progress waits a second before it shows, so a short
    # batch shows none; the time left counts the bytes read with their line
    # ends, so at the end of a file of short lines none is left.
    shown=$(shown few | grep -v '^ *$')
    [[ $shown == 'status 0' ]] && pass || fail "progress of a short batch: '${shown:0:300}'"
    last=$(shown short_lines | grep names | tail -1)
    [[ $last =~ ^1000\ names,\ [0-9]+\ a\ second,\ 0\ s\ left\ *$ ]] && pass ||
        fail "the last progress of a file of short lines: '$last'"
fi
