# shellcheck shell=bash
# Batches of many names: 100,000 names issued in one process, each with a
# key of its own, into a pipe. The lines and the key's public key are left
# in the shared folder for tool_batch_check.sh, which checks them.
batch=100000
rm -f "$shared/many_issued" "$shared/many_public"
seq -f 'Customer %06g' 1 "$batch" >"$work/many"

# Into a pipe, each write arrives as one piece of whole lines: a reader
# that takes all there is each time, and passes it on, never gets half a
# line. It says how many of its reads did.
torn_reads='
import os, sys
reads = torn = 0
while True:
    chunk = os.read(0, 1 << 16)
    if not chunk:
        break
    reads += 1
    torn += not chunk.endswith(b"\n")
    sys.stdout.buffer.write(chunk)
if torn:
    sys.exit(f"{torn} of {reads} reads from the pipe ended inside a line")'
reader=(python3 -c "$torn_reads")
# On Windows the C library writes the lines, ending them with CRLF, in
# pieces of its own size.
((windows)) && reader=(cat)

timeout --kill-after=5 600 "${tool[@]}" sign "$work/key" - <"$work/many" 2>"$work/stderr" |
    "${reader[@]}" 2>"$work/torn" | tr -d '\r' >"$work/many_issued"
statuses=("${PIPESTATUS[@]}")
code=${statuses[0]}
if [[ $code == 0 && ! -s $work/stderr ]] && cut -f1 "$work/many_issued" | cmp -s - "$work/many" &&
    [[ -z $(cut -f2 "$work/many_issued" | grep -Ev '^[0-9a-f]{132}$') &&
        $(cut -f2 "$work/many_issued" | sort -u | wc -l) == "$batch" ]]; then
    pass
else
    fail "$batch names: status $code, $(wc -l <"$work/many_issued") lines, $(head -c 300 "$work/stderr")"
fi
((windows)) || { [[ ${statuses[1]} == 0 ]] && pass || fail "$(<"$work/torn")"; }
cp "$work/many_issued" "$shared/many_issued"
echo "$public" >"$shared/many_public"
