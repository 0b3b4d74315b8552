# shellcheck shell=bash
# The output of batches, in whole lines whatever stops them: a kill, a
# full disk, a closed pipe, memory that runs out; and the bounds on input.
# A whole batch read from a pipe is tool_batch_volume.sh's.
seq -f 'Customer %g' 1 100000 >"$work/names"
issued_line=$'^Customer [0-9]+\t[0-9a-f]{132}$'

# whole_lines FILE: every line is a name and its key, and the last ends.
whole_lines() {
    [[ ! -s $1 || $(tail -c 1 "$1" | od -An -c) == *'\n' ]] || { echo "$1 ends inside a line"; return 1; }
    local malformed
    malformed=$(tr -d '\r' <"$1" | grep -cvE "$issued_line")
    ((malformed == 0)) || { echo "$malformed malformed lines in $1"; return 1; }
}

# killed_whole_lines FILE: whole lines, unless the kill came while the
# kernel crossed a page boundary of the file inside a write, which it may
# leave there: then the file ends at a page boundary, whole lines before
# its last line end.
killed_whole_lines() {
    if [[ -s $1 && $(tail -c 1 "$1" | od -An -c) != *'\n' ]]; then
        (($(stat -c %s "$1") % 4096 == 0)) || { echo "$1 ends inside a line, off a page boundary"; return 1; }
        sed '$d' "$1" >"$1.lines"
        whole_lines "$1.lines"
        return
    fi
    whole_lines "$1"
}

# Killed at once (kill -9) while it writes into a file, a batch leaves
# whole lines: ten kills, each once the file has grown past another mark.
if ((!windows)); then
    for mark in 10000 30000 50000 70000 90000 110000 130000 150000 170000 190000; do
        "${tool[@]}" sign "$work/key" - <"$work/names" >"$work/killed" 2>/dev/null &
        writer=$!
        while (($(stat -c %s "$work/killed" 2>/dev/null || echo 0) < mark)) && kill -0 "$writer" 2>/dev/null; do
            sleep 0.01
        done
        kill -9 "$writer" 2>/dev/null
        wait "$writer" 2>/dev/null
        check "killed past $mark bytes: whole lines" killed_whole_lines "$work/killed"
    done
fi

# Sixteen batches appending to one file at once: every line whole, none
# lost.
if ((!windows)); then
    : >"$work/appended"
    for process in {1..16}; do
        head -n 3000 "$work/names" | "${tool[@]}" sign "$work/key" - >>"$work/appended" &
    done
    wait
    check "sixteen batches appending: whole lines" whole_lines "$work/appended"
    [[ $(wc -l <"$work/appended") == 48000 ]] && pass ||
        fail "sixteen batches appending: $(wc -l <"$work/appended") lines, not 48000"
fi

# A disk that fills up, or a file that reaches its size limit, takes part
# of a write: the part is taken back, so the file holds whole lines, and
# the batch stops with the reason.
if ((!windows)); then
    said=$( (trap '' XFSZ; ulimit -f 64; "${tool[@]}" sign "$work/key" - <"$work/names" 2>&1 >"$work/limited"; echo "status $?"))
    [[ $said == "vorncrypt: cannot write standard output: File too large"$'\n'"status 1" ]] && pass ||
        fail "batch into a file at its size limit: $said"
    check "batch into a file at its size limit: whole lines" whole_lines "$work/limited"
    (($(stat -c %s "$work/limited") > 60000)) && pass || fail "batch at the size limit wrote only $(stat -c %s "$work/limited") bytes"
fi
# A small file system of its own, where one can be mounted: the disk
# fills up for real.
if ((!windows)) && unshare -rm true 2>/dev/null; then
    mkdir "$work/small"
    said=$(unshare -rm bash -c 'mount -t tmpfs -o size=64k tmpfs "$1" || exit
        small=$1 names=$2 copy=$3
        shift 3
        "$@" <"$names" 2>&1 >"$small/issued"
        echo "status $?"
        cp "$small/issued" "$copy"' - "$work/small" "$work/names" "$work/on_full_disk" \
        "${tool[@]}" sign "$work/key" -)
    [[ $said == "vorncrypt: cannot write standard output: No space left on device"$'\n'"status 1" ]] &&
        pass || fail "batch onto a full disk: $said"
    check "batch onto a full disk: whole lines" whole_lines "$work/on_full_disk"
else
    echo "skipped: a batch onto a full file system, for want of one to mount"
fi

# A reader that goes away ends the batch with the reason and exit status 1,
# not silently by the signal SIGPIPE; what it read is whole lines.
"${tool[@]}" sign "$work/key" - <"$work/names" 2>"$work/stderr" | head -n 3 >"$work/head"
statuses=("${PIPESTATUS[@]}")
err=$(tr -d '\r' <"$work/stderr")
[[ ${statuses[0]} == 1 && $err =~ ^"vorncrypt: cannot write standard output: " ]] && pass ||
    fail "batch into a closed pipe: status ${statuses[0]}, stderr '$err'"
((windows)) || [[ $err == *"Broken pipe" ]] && pass || fail "a closed pipe's reason: '$err'"
check "batch into a closed pipe: whole lines read" whole_lines "$work/head"

# Lines held back are written before the tool waits for more input, so a
# program feeding one name at a time gets each key at once.
coproc feeder { "${tool[@]}" sign "$work/key" -; }
for name in Ada Bob; do
    echo "$name" >&"${feeder[1]}"
    IFS= read -r -t 60 answer <&"${feeder[0]}"
    [[ ${answer%$'\r'} =~ ^$name$'\t'[0-9a-f]{132}$ ]] && pass || fail "the key for $name, fed alone: '$answer'"
done
exec {feeder[1]}>&-
wait

# Memory that runs out (ulimit -v) stops the tool with a message and exit
# status 1, wherever it runs out: each limit from the least the program
# starts with upwards gives either its whole output or that message. The
# sanitizers reserve far more memory than any such limit, and wine and
# qemu are programs of their own under it.
if ((native_linux && !sanitized)); then
    { echo Ada; head -c 65536 /dev/zero | tr '\0' y; echo; echo Bob; } >"$work/memory_names"
    limit=2000
    until (ulimit -v $limit; "${tool[@]}" --version) >/dev/null 2>&1 || ((limit > 100000)); do
        limit=$((limit + 100))
    done
    out_of_memory=0
    for ((step = 0; step < 40; step++, limit += 20)); do
        said=$( (ulimit -v $limit; "${tool[@]}" sign "$work/key" - <"$work/memory_names" 2>&1 >"$work/memory_out"; echo "status $?") | grep -v warning)
        case $said in
            "vorncrypt: out of memory"$'\n'"status 1") out_of_memory=1 ;;
            "status 0") [[ $(wc -l <"$work/memory_out") == 3 ]] || fail "under ulimit -v $limit: $(wc -l <"$work/memory_out") lines" ;;
            *) fail "under ulimit -v $limit: $said" ;;
        esac
    done
    ((out_of_memory)) && pass || fail "no limit up to $limit KiB ran out of memory"
fi
