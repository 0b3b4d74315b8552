#!/usr/bin/env bash
# The vorncrypt host program through its built binary: each command, its
# output and exit status, its refusals, and how it keeps its keys.
#
# tool_test.sh --version X.Y.Z [--emulator COMMAND] [--freed-hex-probe LIBRARY] TOOL
#   --version          the version the tool must report, the project's
#   --emulator         runs TOOL under COMMAND, its words split at spaces
#                      (wine for vorncrypt.exe, qemu for other processors)
#   --freed-hex-probe  a library preloaded to log the hex in freed heap
#                      blocks (Linux builds without sanitizers)
set -u
emulator=()
probe=
version=
while [[ $1 == --* ]]; do
    case $1 in
        --version) version=$2 ;;
        --emulator) read -ra emulator <<<"$2" ;;
        --freed-hex-probe) probe=$2 ;;
        *) echo "tool_test.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
tool=("${emulator[@]}" "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# Where the two systems word or model things differently.
if [[ ${emulator[0]:-} == *wine* ]]; then
    windows=1
    missing_reason='File not found'
else
    windows=0
    missing_reason='No such file or directory'
fi

pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*"; }

# Sets out, err and code. Every run has a time limit, so that a tool that
# waits for ever fails its case instead of hanging the suite; Windows
# programs end their lines with CRLF, which is dropped.
run() {
    out=$(timeout --kill-after=5 60 "${tool[@]}" "$@" 2>"$work/stderr")
    code=$?
    err=$(<"$work/stderr")
    out=${out//$'\r'/}
    err=${err//$'\r'/}
}

# check DESCRIPTION STATUS STDOUT_PATTERN STDERR_PATTERN ARGUMENTS...
check() {
    local what=$1 status=$2 out_pattern=$3 err_pattern=$4
    shift 4
    run "$@"
    if [[ $code == "$status" && $out =~ $out_pattern && $err =~ $err_pattern ]]; then
        pass
    else
        fail "$what: status $code, stdout '$out', stderr '$err'"
    fi
    if [[ $status == 2 && $(printf '%s\n' "$err" | wc -l) != 2 ]]; then
        fail "$what: a usage error is one line and a hint, got '$err'"
    fi
}

key_mode_is_private() {  # the key file holds no right for the group or others
    local mode
    mode=$(stat -c %a "$1")
    if ((windows)); then
        # wine shows the file's access list as mode bits: others get none.
        [[ ${mode: -1} == 0 ]]
    else
        [[ $mode == 600 ]]
    fi
}

check "crc" 0 '^4DFC7F47$' '^$' crc "A B  C"
check "cook" 0 '^abc$' '^$' cook "A B  C"
check "cookkey" 0 '^12abcdef$' '^$' cookkey "12-AB:cd Ef"
check "demo" 0 'All steps behaved as they should' '^$' demo
for help in --help -h help; do
    check "$help" 0 '^usage: vorncrypt .*vorncrypt pubkey FILE' '^$' "$help"
done
check "--version" 0 "^vorncrypt ${version//./\\.}\$" '^$' --version

# keygen, pubkey, sign and verify with one key.
check "keygen" 0 '^[0-9a-f]+$' '^$' keygen "$work/key"
public=$out
if key_mode_is_private "$work/key"; then pass; else fail "key file mode $(stat -c %a "$work/key")"; fi
if [[ $(<"$work/key") =~ ^[0-9a-f]+$ && $(wc -l <"$work/key") == 1 ]]; then
    pass
else
    fail "a key file is one line of hex"
fi
check "keygen refuses to overwrite" 1 '^$' "cannot create key file '.*/key': File exists$" \
    keygen "$work/key"
check "keygen into a missing folder" 1 '^$' "cannot create key file '.*': " \
    keygen "$work/nothing/key"
check "pubkey gives what keygen printed" 0 "^$public\$" '^$' pubkey "$work/key"
check "sign" 0 '^[0-9a-f]+$' '^$' sign "$work/key" "Ada Lovelace"
pair=$out
check "verify valid" 0 '^valid$' '^$' verify "$public" "ADA LOVELACE" "$pair"
check "verify wrong name" 1 '^invalid$' '^$' verify "$public" "Alan Turing" "$pair"
run keygen "$work/other"
check "verify other key" 1 '^invalid$' '^$' verify "$out" "Ada Lovelace" "$pair"
tampered=${pair:0:10}$([[ ${pair:10:1} == 0 ]] && echo 1 || echo 0)${pair:11}
check "verify tampered pair" 1 '^invalid$' '^$' verify "$public" "Ada Lovelace" "$tampered"

# A key file written elsewhere may end its line with CRLF.
printf '%s\r\n' "$(<"$work/key")" >"$work/crlf"
chmod 600 "$work/crlf"
check "CRLF key file: pubkey" 0 "^$public\$" '^$' pubkey "$work/crlf"
check "CRLF key file: sign" 0 '^[0-9a-f]+$' '^$' sign "$work/crlf" "Ada"
check "CRLF key file: its pair verifies" 0 '^valid$' '^$' verify "$public" "Ada" "$out"

# Key files that are no key files: the form is a usage error.
while read -r name content; do
    printf "$content" >"$work/$name"
    chmod 600 "$work/$name"
    check "key file $name" 2 '^$' "is not a private key file" sign "$work/$name" "Ada"
done <<'EOF'
not_hex not a key\n
zero 0\n
order 1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111\n
no_line_end abc
empty
two_lines abc\nabc\n
cr_only abc\r
two_crs abc\r\r\n
leading_space \x20abc\n
too_long 1111111111111111111111111111111111111111111111111111111111111111111111111111111111111\n
EOF

# Only a regular file can be a key file; opening one that is not must not
# wait (a FIFO without a writer blocks a plain open for ever).
mkfifo "$work/fifo"
for special in "$work/fifo" /dev/null; do
    check "key file $special" 2 '^$' "is not a regular file" sign "$special" "Ada"
done
if ((!windows)); then
    check "key file a folder" 2 '^$' "is not a regular file" pubkey "$work"
fi

# A key others may reach is refused, as ssh refuses one. wine maps only the
# rights of others into the file's access list, not those of the group.
modes_refused="644 604 606 602"
((windows)) || modes_refused+=" 640 660 620 610"
for mode in $modes_refused; do
    cp "$work/key" "$work/key$mode"
    chmod "$mode" "$work/key$mode"
    check "key file mode $mode" 1 '^$' \
        "key file '.*' is accessible by others \\(.*\\); a private key file must be its owner's alone$" \
        sign "$work/key$mode" "Ada"
done
cp "$work/key" "$work/key400"
chmod 400 "$work/key400"
check "key file mode 400" 0 "^$public\$" '^$' pubkey "$work/key400"

# System failures exit 1 with the system's reason; usage errors exit 2.
check "missing key file" 1 '^$' "cannot read key file '.*/nothing': $missing_reason$" \
    sign "$work/nothing" "Ada"
check "no command" 2 '^$' 'no command given'
check "unknown command" 2 '^$' "unknown command 'frobnicate'" frobnicate
check "unknown option" 2 '^$' "unknown command '--frobnicate'" --frobnicate
check "wrong argument count" 2 '^$' 'sign takes 2 argument' sign "$work/key"
check "malformed public key" 2 '^$' 'PUBLIC' verify "12xz" "Ada" "$pair"
check "public key too long" 2 '^$' 'PUBLIC' verify "$(printf '1%.0s' {1..65})" "Ada" "$pair"
check "malformed pair text" 2 '^$' 'PAIRTEXT' verify "$public" "Ada" "0"

# Lost output is a failure: the public key keygen could not print is not
# lost with it, as the key file stays and pubkey prints it.
timeout --kill-after=5 60 "${tool[@]}" keygen "$work/lost" >/dev/full 2>"$work/stderr"
code=$?
err=$(<"$work/stderr")
if [[ $code == 1 && ${err//$'\r'/} =~ "cannot write standard output: No space left on device"$ ]]; then
    pass
else
    fail "keygen into a full standard output: status $code, stderr '$err'"
fi
check "pubkey of the key keygen could not print" 0 '^[0-9a-f]+$' '^$' pubkey "$work/lost"
timeout --kill-after=5 60 "${tool[@]}" crc "Ada" >/dev/full 2>/dev/null
code=$?
if [[ $code == 1 ]]; then pass; else fail "crc into a full standard output: status $code"; fi

# No piece of a private key's hex may be left in freed heap memory. The
# public key's hex goes through the heap, so it shows that the probe works.
if [[ -n $probe ]]; then
    for command in "keygen $work/probed" "pubkey $work/probed" "sign $work/probed Ada"; do
        read -ra arguments <<<"$command"
        VORNCRYPT_FREED_HEX_LOG=$work/freed LD_PRELOAD=$probe run "${arguments[@]}"
        [[ $code == 0 ]] || fail "${arguments[0]} under the probe: status $code, stderr '$err'"
        [[ ${arguments[0]} == keygen ]] && probed_public=$out
    done
    if grep -qF "$probed_public" "$work/freed" 2>/dev/null; then
        pass
    else
        fail "the probe logged no public key: was it loaded?"
    fi
    key=$(<"$work/probed")
    leaked=
    for ((at = 0; at + 16 <= ${#key}; at++)); do
        grep -qiF "${key:at:16}" "$work/freed" 2>/dev/null && leaked=${key:at:16}
    done
    if [[ -z $leaked ]]; then pass; else fail "freed heap memory held the key's digits $leaked"; fi
fi

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
