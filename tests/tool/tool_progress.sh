# shellcheck shell=bash
# The progress a long batch shows on a terminal. The batches need to run
# for some seconds: the sanitizers make the tool about ten times slower,
# and qemu some twenty, so fewer lines do there.
lines_for_seconds=200000
((sanitized)) && lines_for_seconds=20000
((${#emulator[@]} && !windows)) && lines_for_seconds=10000
seq -f 'Customer %03g' 1 100 >"$work/hundred"
run_with_input "$work/hundred" sign "$work/key" -
printf '%s\n' "$out" >"$work/hundred_issued"
for ((copy = 0; copy < lines_for_seconds / 100; copy++)); do cat "$work/hundred_issued"; done >"$work/long"
# Signing a short line takes a fraction of checking a key, so the signing
# batch below takes more lines to last some seconds.
batch=$((lines_for_seconds * 5))

# On a terminal a long batch shows its progress, and the time left when its
# input is a file; the pipe pauses for longer than the delay before
# progress shows.
if ((!windows)) && command -v script >/dev/null; then
    for source in file pipe; do
        if [[ $source == file ]]; then
            redirect="<'$work/long'"
            lines=$lines_for_seconds
        else
            redirect="< <(head -n 1000 '$work/long'; sleep 1.5; sed -n 1001,2000p '$work/long')"
            lines=2000
        fi
        # script runs its command with $SHELL, which a bare environment lacks.
        SHELL=$BASH timeout --kill-after=5 600 script -qec \
            "$(printf '%q ' "${tool[@]}") verify '$public' - $redirect >/dev/null; echo status \$?" \
            /dev/null >"$work/typescript"
        shown=$(tr '\r' '\n' <"$work/typescript")
        left=0
        grep -Eq '^[0-9]+ names, [0-9]+ a second, ([0-9]+ min )?[0-9]+ s left' <<<"$shown" && left=1
        if grep -Eq '^[0-9]+ names, [0-9]+ a second' <<<"$shown" && grep -q "^$lines names" <<<"$shown" &&
            grep -q 'status 0' <<<"$shown" && [[ $left == $([[ $source == file ]] && echo 1 || echo 0) ]]; then
            pass
        else
            fail "progress on a terminal, input from a $source: $(head -c 400 <<<"$shown")"
        fi
    done
    run_with_input "$work/long" verify "$public" -
    [[ -z $err ]] && pass || fail "progress shown off a terminal: '${err:0:200}'"
fi

# On a terminal, progress waits a second before it shows, so a short batch
# shows none; the time left counts the bytes read with their line ends, so
# at the end of a file of short lines none is left.
if ((!windows)) && command -v script >/dev/null; then
    printf 'Ada\nBob\nCy\n' >"$work/few"
    head -c $((2 * batch)) /dev/zero | tr '\0' a | sed 's/./&\n/g' | head -n "$batch" >"$work/short_lines"
    for input in few short_lines; do
        SHELL=$BASH timeout --kill-after=5 600 script -qec \
            "$(printf '%q ' "${tool[@]}") sign '$work/key' - <'$work/$input' >/dev/null; echo status \$?" \
            /dev/null >"$work/typescript"
        shown=$(tr '\r' '\n' <"$work/typescript" | grep -v '^ *$')
        if [[ $input == few ]]; then
            [[ $shown == 'status 0' ]] && pass || fail "progress of a short batch: '${shown:0:300}'"
        else
            last=$(grep names <<<"$shown" | tail -1)
            [[ $last =~ ^$batch\ names,\ [0-9]+\ a\ second,\ 0\ s\ left\ *$ ]] && pass ||
                fail "the last progress of a file of short lines: '$last'"
        fi
    done
fi
