# shellcheck shell=bash
# The progress a long batch shows on a terminal. The batches need to run
# for some seconds, whatever the engine, the sanitizers or qemu make of
# the tool's speed, so their lengths come from the speed measured here.
seq -f 'Customer %03g' 1 100 >"$work/hundred"
run_with_input "$work/hundred" sign "$work/key" -
printf '%s\n' "$out" >"$work/hundred_issued"

# repeated FILE LINES: LINES lines, FILE's over and over.
repeated() {
    yes "$(<"$1")" | head -n "$2"
}

# microseconds FILE LINES COMMAND...: how long the command takes to read
# LINES lines of FILE, repeated, from standard input.
microseconds() {
    local file=$1 lines=$2 start
    shift 2
    start=${EPOCHREALTIME/./}
    repeated "$file" "$lines" | timeout --kill-after=5 60 "$@" >/dev/null 2>&1
    echo $((${EPOCHREALTIME/./} - start))
}

# lines_lasting SECONDS FILE COMMAND...: about how many lines of FILE,
# repeated, the command reads from standard input in SECONDS. Two runs of
# one line give the time the tool takes to start, which under qemu
# includes translating its code and can outlast many lines; the runs
# double their lines until they last a second beyond that, and one more
# run of as many lines may find them faster. On a busy machine a run can
# take several times its due: the slower start and the faster lines are
# kept, which err towards a longer batch. The batches below ask for eight
# seconds, and progress shows after one.
lines_lasting() {
    local seconds=$1 file=$2 lines=100 start took again
    shift 2
    start=$(microseconds "$file" 1 "$@")
    again=$(microseconds "$file" 1 "$@")
    ((again > start)) && start=$again
    while :; do
        took=$(($(microseconds "$file" "$lines" "$@") - start))
        ((took >= 1000000)) && break
        lines=$((lines * 2))
    done
    again=$(($(microseconds "$file" "$lines" "$@") - start))
    ((again < took && again > took / 2)) && took=$again
    echo $((lines * seconds * 1000000 / took))
}

# 2000 lines with a pause in the middle, longer than the delay.
repeated "$work/hundred_issued" 2000 >"$work/paused_lines"
paused="head -n 1000 '$work/paused_lines'; sleep 1.5; sed -n 1001,2000p '$work/paused_lines'"

# On a terminal a long batch shows its progress, and the time left when its
# input is a file; the pipe pauses for longer than the delay before
# progress shows.
if ((!windows)) && command -v script >/dev/null; then
    lines_for_seconds=$(lines_lasting 8 "$work/hundred_issued" "${tool[@]}" verify "$public" -)
    repeated "$work/hundred_issued" "$lines_for_seconds" >"$work/long"
    for source in file pipe; do
        if [[ $source == file ]]; then
            redirect="<'$work/long'"
            lines=$lines_for_seconds
        else
            redirect="< <($paused)"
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
    # Off a terminal, a batch that lasts past the delay by its pause shows
    # none.
    run verify "$public" - < <(eval "$paused")
    [[ -z $err && $code == 0 ]] && pass || fail "progress shown off a terminal: $code '${err:0:200}'"
fi

# On a terminal, progress waits a second before it shows, so a short batch
# shows none; the time left counts the bytes read with their line ends, so
# at the end of a file of short lines none is left.
if ((!windows)) && command -v script >/dev/null; then
    printf 'Ada\nBob\nCy\n' >"$work/few"
    # Signing a short line takes a fraction of checking a key, so this
    # batch takes more lines to last as long.
    printf 'a\n' >"$work/letter"
    batch=$(lines_lasting 8 "$work/letter" "${tool[@]}" sign "$work/key" -)
    repeated "$work/letter" "$batch" >"$work/short_lines"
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
