# shellcheck shell=bash
# Every line tool_batch_volume.sh issued, checked in one process.
[[ -s $shared/many_issued && -s $shared/many_public ]] || { fail "no batch issued to check"; return; }
batch=$(wc -l <"$shared/many_issued")
verdicts=$(timeout --kill-after=5 600 "${tool[@]}" verify "$(<"$shared/many_public")" - <"$shared/many_issued" |
    tr -d '\r' | sort | uniq -c)
code=${PIPESTATUS[0]}
[[ $code == 0 && $verdicts =~ ^\ *$batch\ valid$ ]] && pass || fail "$batch keys checked: $code '$verdicts'"
