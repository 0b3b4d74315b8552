# shellcheck shell=bash
# The lines tool_batch_volume.sh issued, checked in one process: all of
# them, or under qemu, whose processors run some twenty times slower, the
# first tenth.
[[ -s $shared/many_issued && -s $shared/many_public ]] || { fail "no batch issued to check"; return; }
checked=$shared/many_issued
if ((${#emulator[@]} && !windows)); then
    checked=$work/first_tenth
    head -n "$(($(wc -l <"$shared/many_issued") / 10))" "$shared/many_issued" >"$checked"
fi
batch=$(wc -l <"$checked")
timeout --kill-after=5 600 "${tool[@]}" verify "$(<"$shared/many_public")" - <"$checked" >"$work/verdicts"
code=$?
verdicts=$(tr -d '\r' <"$work/verdicts" | sort | uniq -c)
[[ $code == 0 && $verdicts =~ ^\ *$batch\ valid$ ]] && pass || fail "$batch keys checked: $code '$verdicts'"
