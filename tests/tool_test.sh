#!/usr/bin/env bash
# The vorncrypt host program through its built binary: each command, its
# output and exit status, and its refusals.
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

expect() {  # expect DESCRIPTION WANTED_STATUS WANTED_STDOUT_PATTERN COMMAND...
    local what=$1 status=$2 pattern=$3
    shift 3
    local out err code
    out=$("$@" 2>"$work/stderr")
    code=$?
    err=$(cat "$work/stderr")
    if [[ $code == "$status" && $out =~ $pattern ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what: status $code, stdout '$out', stderr '$err'"
    fi
    if [[ $status == 2 && $(printf '%s\n' "$err" | wc -l) != 2 ]]; then
        failed=$((failed + 1))
        echo "FAILED: $what: a usage error is one line and a hint, got '$err'"
    fi
}

expect "crc" 0 '^4DFC7F47$' "$tool" crc "A B  C"
expect "cook" 0 '^abc$' "$tool" cook "A B  C"
expect "cookkey" 0 '^12abcdef$' "$tool" cookkey "12-AB:cd Ef"
expect "demo" 0 'All steps behaved as they should' "$tool" demo
expect "help" 0 'usage: vorncrypt' "$tool" help

expect "keygen" 0 '^[0-9a-f]+$' "$tool" keygen "$work/key"
mode=$(stat -c %a "$work/key")
if [[ $mode == 600 ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: key file mode $mode"; fi
expect "keygen refuses to overwrite" 2 '^$' "$tool" keygen "$work/key"

"$tool" keygen "$work/key2" >"$work/public2"
public=$(cat "$work/public2")
pair=$("$tool" sign "$work/key2" "Ada Lovelace")
expect "sign gives pair text" 0 '^[0-9a-f]+$' echo "$pair"
expect "verify valid" 0 '^valid$' "$tool" verify "$public" "ADA LOVELACE" "$pair"
expect "verify wrong name" 1 '^invalid$' "$tool" verify "$public" "Alan Turing" "$pair"
other=$("$tool" keygen "$work/key3")
expect "verify other key" 1 '^invalid$' "$tool" verify "$other" "Ada Lovelace" "$pair"
tampered=${pair:0:10}$([[ ${pair:10:1} == 0 ]] && echo 1 || echo 0)${pair:11}
expect "verify tampered pair" 1 '^invalid$' "$tool" verify "$public" "Ada Lovelace" "$tampered"

expect "no command" 2 '^$' "$tool"
expect "unknown command" 2 '^$' "$tool" frobnicate
expect "wrong argument count" 2 '^$' "$tool" sign "$work/key2"
expect "malformed public key" 2 '^$' "$tool" verify "12xz" "Ada" "$pair"
expect "public key too long" 2 '^$' "$tool" verify "$(printf '1%.0s' {1..65})" "Ada" "$pair"
expect "malformed pair text" 2 '^$' "$tool" verify "$public" "Ada" "0"
expect "missing key file" 2 '^$' "$tool" sign "$work/nothing" "Ada"
printf 'not a key\n' >"$work/bad1"
printf '0\n' >"$work/bad2"
printf '%s\n' "1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111" >"$work/bad3"
printf 'abc' >"$work/bad4"
for bad in bad1 bad2 bad3 bad4; do
    expect "key file $bad" 2 '^$' "$tool" sign "$work/$bad" "Ada"
done

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
