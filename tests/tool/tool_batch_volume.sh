# shellcheck shell=bash
# Batches of many names: 100,000 names issued in one process, each with a
# key of its own; under qemu, whose processors run some twenty times
# slower, a tenth of them. The lines and the key's public key are left in
# the shared folder for tool_batch_check.sh, which checks them all.
batch=100000
((${#emulator[@]} && !windows)) && batch=10000
rm -f "$shared/many_issued" "$shared/many_public"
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
cp "$work/many_issued" "$shared/many_issued"
echo "$public" >"$shared/many_public"
