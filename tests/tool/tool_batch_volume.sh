# shellcheck shell=bash
# Batches of many names.
# 100,000 names issued in one process, each with a key of its own, and
# every line checked in one process; under qemu, whose processors run some
# twenty times slower, a tenth of them.
batch=100000
((${#emulator[@]} && !windows)) && batch=10000
seq -f 'Customer %06g' 1 "$batch" >"$work/many"
timeout --kill-after=5 600 "${tool[@]}" sign "$work/key" - <"$work/many" 2>"$work/stderr" |
    tr -d '\r' >"$work/many_issued"
code=${PIPESTATUS[0]}
if [[ $code == 0 && ! -s $work/stderr ]] && cut -f1 "$work/many_issued" | cmp -s - "$work/many" &&
    [[ -z $(cut -f2 "$work/many_issued" | grep -Ev '^[0-9a-f]{132}$') &&
        $(cut -f2 "$work/many_issued" | sort -u | wc -l) == "$batch" ]]; then
    pass
else
    fail "$batch names: status $code, $(wc -l <"$work/many_issued") lines, $(head -c 300 "$work/stderr")"
fi
verdicts=$(timeout --kill-after=5 600 "${tool[@]}" verify "$public" - <"$work/many_issued" |
    tr -d '\r' | sort | uniq -c)
code=${PIPESTATUS[0]}
[[ $code == 0 && $verdicts =~ ^\ *$batch\ valid$ ]] && pass || fail "$batch keys checked: $code '$verdicts'"
