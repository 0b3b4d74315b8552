#!/usr/bin/env bash
# The vorncrypt host program through its built binary: each command, its
# output and exit status, its refusals, and how it keeps its keys.
#
# tool_test.sh --version X.Y.Z [--emulator COMMAND] [--freed-hex-probe LIBRARY]
#              [--name-host HOST] TOOL
#   --version          the version the tool must report, the project's
#   --emulator         runs TOOL under COMMAND, its words split at spaces
#                      (wine for vorncrypt.exe, qemu for other processors)
#   --freed-hex-probe  a library preloaded to log the hex in freed heap
#                      blocks (Linux builds without sanitizers)
#   --name-host        a host program of the same build that checks a key
#                      for a name given as the bytes it passes
set -u
emulator=()
probe=
version=
name_host=
while [[ $1 == --* ]]; do
    case $1 in
        --version) version=$2 ;;
        --emulator) read -ra emulator <<<"$2" ;;
        --freed-hex-probe) probe=$2 ;;
        --name-host) name_host=$2 ;;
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
# programs end their lines with CRLF, which is dropped. Arguments are
# UTF-8, which wine then hands to the Windows program as wide characters.
export LC_ALL=C.UTF-8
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
    if [[ $status == 2 && ! $err =~ ^vorncrypt:\ [^$'\n']*($'\n'"try 'vorncrypt --help' for usage")?$ ]]
    then
        fail "$what: a usage error is one line, and maybe a hint, got '$err'"
    fi
}

# Feeds the file $1 to the tool's standard input; sets out, err and code
# as run does.
run_with_input() {
    local input=$1
    shift
    run "$@" <"$input"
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

check "crc" 0 '^4dfc7f47$' '^$' crc "A B  C"
check "cook" 0 '^abc$' '^$' cook "A B  C"
check "cookkey" 0 '^12abcdef$' '^$' cookkey "12-AB:cd Ef"
check "demo" 0 'All steps behaved as they should' '^$' demo
for help in --help -h help; do
    check "$help" 0 '^usage: vorncrypt .*vorncrypt pubkey .*FILE' '^$' "$help"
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
check "sign" 0 '^[0-9a-f]{132}$' '^$' sign "$work/key" "Ada Lovelace"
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
check "CRLF key file: sign" 0 '^[0-9a-f]{132}$' '^$' sign "$work/crlf" "Ada"
check "CRLF key file: its pair verifies" 0 '^valid$' '^$' verify "$public" "Ada" "$out"

# A key file written by hand may lack its last line end.
printf '%s' "$(<"$work/key")" >"$work/unended"
chmod 600 "$work/unended"
check "key file without a line end: pubkey" 0 "^$public\$" '^$' pubkey "$work/unended"

# Key files that are no key files: the form is a usage error, with the
# reason.
while read -r name reason content; do
    printf "$content" >"$work/$name"
    chmod 600 "$work/$name"
    check "key file $name" 2 '^$' "is not a private key file: ${reason//_/ }" \
        sign "$work/$name" "Ada"
done <<'EOF'
not_hex its_line_is_not_a_hex_number not a key\n
zero its_number_is_not_in_1_.._n-1 0\n
order its_number_is_not_in_1_.._n-1 1004010040100401004010040100400fd6b68ce9b8d254a2f86d65c253111\n
empty it_holds_no_key
line_end_only it_holds_no_key \n
two_lines it_holds_more_than_one_line abc\nabc\n
cr_only its_line_is_not_a_hex_number abc\r
two_crs its_line_is_not_a_hex_number abc\r\r\n
leading_space its_line_is_not_a_hex_number \x20abc\n
too_long it_is_longer_than_a_key's_line 1111111111111111111111111111111111111111111111111111111111111111111111111111111111111\n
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
# On Linux the message ends with the command that mends the file.
if ((windows)); then remedy='$'; else remedy=": chmod 600 $work/key[0-9]+\$"; fi
for mode in $modes_refused; do
    cp "$work/key" "$work/key$mode"
    chmod "$mode" "$work/key$mode"
    check "key file mode $mode" 1 '^$' \
        "key file '.*' is accessible by others \\(.*\\); a private key file must be its owner's alone$remedy" \
        sign "$work/key$mode" "Ada"
done
if ((!windows)); then
    cp "$work/key" "$work/key o'dd"
    chmod 644 "$work/key o'dd"
    check "mode error of a path with a quote" 1 '^$' "chmod 600 '$work/key o'\\\\''dd'$" \
        sign "$work/key o'dd" "Ada"
fi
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

# A public key that no key can be valid for is the vendor's mistake, not an
# invalid key: no number, one too large, O (0), or fixed numbers that are no
# point of the subgroup of order n (the last two are a real key with one
# digit changed; its last bit alone would only pick the point's negative).
for bad in 12xz "$(printf '1%.0s' {1..65})" "" 0 1 2 \
    3a318501d94941502bf35c635f86cdb922b27279dfcb971903922288968c2f70 \
    2a318501d94941502bf35c635f86cdb922b27279dfcb971903922288968c2f72; do
    check "public key '$bad'" 2 '^$' '^vorncrypt: PUBLIC is not a usable public key' \
        verify "$bad" "Ada" "$pair"
done
check "public key with leading zeros" 0 '^valid$' '^$' verify "0000$public" "Ada Lovelace" "$pair"
check "public key in upper case" 0 '^valid$' '^$' verify "${public^^}" "Ada Lovelace" "$pair"
check "malformed key text" 2 '^$' 'KEY is not' verify "$public" "Ada" "0"

# Names are bytes: a key holds for the bytes that the checking host passes.
# Signed in windows-1252, a key is valid in a host that passes windows-1252
# (a Win32 ANSI program) and invalid in one that passes UTF-8; the default
# key is the other way round. The aliases name the same bytes.
name="Jürgen Größ Bäcker"
hex_of() { od -An -tx1 | tr -d ' \n'; }
utf8_bytes=$(printf '%s' "$name" | hex_of)
ansi_bytes=$(printf '%s' "$name" | iconv -f UTF-8 -t WINDOWS-1252 | hex_of)
host_says() {
    timeout --kill-after=5 60 "${emulator[@]}" "$name_host" "$@" 2>&1 | tr -d '\r'
}
# The cross compiler's own C library, which qemu runs the tool on where
# Debian has no multiarch one, lacks the character-set modules and converts
# only among the Unicode forms and ASCII; the tests of code pages need them.
# Anywhere else they must run.
code_pages=1
if ((${#emulator[@]} && !windows)); then
    run crc --encoding windows-1252 x
    if ((code != 0)); then
        code_pages=0
        echo "skipped: the tests of code pages, for want of the C library's character-set modules"
    fi
fi
if ((code_pages)); then
    declare -A keys_by_encoding
    for encoding in default windows-1252 WINDOWS-1252 cp1252 ISO-8859-1 latin1; do
        if [[ $encoding == default ]]; then run sign "$work/key" "$name"
        else run sign --encoding "$encoding" "$work/key" "$name"; fi
        [[ $code == 0 && $out =~ ^[0-9a-f]{132}$ ]] || fail "sign --encoding $encoding: $code '$err'"
        keys_by_encoding[$encoding]=$out
    done
    if [[ -n $name_host ]]; then
        for encoding in "${!keys_by_encoding[@]}"; do
            key=${keys_by_encoding[$encoding]}
            if [[ $encoding == default ]]; then expected=(valid invalid); else expected=(invalid valid); fi
            said=("$(host_says "$public" "$utf8_bytes" "$key")" "$(host_says "$public" "$ansi_bytes" "$key")")
            if [[ ${said[*]} == "${expected[*]}" ]]; then
                pass
            else
                fail "key for $encoding in the UTF-8 and windows-1252 hosts: ${said[*]}"
            fi
        done
        # The host cooks the key as the tool does.
        grouped=$(sed 's/..../&-/g; s/-$//' <<<"${keys_by_encoding[cp1252]}")
        said=$(host_says "$public" "$ansi_bytes" "${grouped^^}")
        [[ $said == valid ]] && pass || fail "grouped key in the windows-1252 host: $said"
    fi
    check "verify --encoding windows-1252" 0 '^valid$' '^$' \
        verify --encoding windows-1252 "$public" "$name" "${keys_by_encoding[latin1]}"
    check "verify of a windows-1252 key as UTF-8" 1 '^invalid$' '^$' \
        verify "$public" "$name" "${keys_by_encoding[latin1]}"
    check "crc --encoding" 0 '^[0-9a-f]{8}$' '^$' crc --encoding windows-1252 "$name"
    [[ $out != $(run crc "$name"; echo "$out") ]] && pass || fail "crc is the same in both encodings"
    check "character not in the encoding" 2 '^$' \
        "^vorncrypt: the name's character U\\+2603 '☃' cannot be written in windows-1252$" \
        sign --encoding windows-1252 "$work/key" "Zoë ☃"
fi
check "unknown encoding" 2 '^$' "unknown encoding 'no-such-set'" \
    sign --encoding no-such-set "$work/key" "Ada"
if ((!windows)); then
    check "a name that is not UTF-8" 2 '^$' 'not UTF-8: byte 0xfc at position 2' \
        sign "$work/key" $'J\xfcrgen'
    # iconv's look-alikes are refused too: the key is for the exact name.
    check "a character only transliterated" 2 '^$' \
        "^vorncrypt: the name's character U\\+00EB 'ë' cannot be written in ASCII//TRANSLIT$" \
        sign --encoding ASCII//TRANSLIT "$work/key" "Zoë"
fi

# Names that make poor keys: one that cooks to nothing is refused; one whose
# cooked form is longer than the 79 bytes that count is signed with a
# warning. The bytes count, not the characters, in the chosen encoding.
a79=$(printf 'a%.0s' {1..79})
u40=$(printf 'ü%.0s' {1..40})
for poor in "" "   "; do
    check "name '$poor'" 2 '^$' '^vorncrypt: the name is empty once its spaces are dropped' \
        sign "$work/key" "$poor"
done
shortened='^vorncrypt: warning: only the first 79 bytes of the cooked name count'
while read -r what warning encoding name; do
    [[ $encoding == UTF-8 ]] || ((code_pages)) || continue
    [[ $warning == yes ]] && pattern=$shortened || pattern='^$'
    check "name of $what" 0 '^[0-9a-f]{132}$' "$pattern" sign --encoding "$encoding" \
        "$work/key" "$name"
    check "name of $what: its key verifies" 0 '^valid$' '^$' \
        verify --encoding "$encoding" "$public" "$name" "$out"
done <<EOF
79_bytes no UTF-8 $a79
80_bytes yes UTF-8 ${a79}b
79_bytes_and_spaces no UTF-8 ${a79:40}   ${a79:39}
80_UTF-8_bytes yes UTF-8 $u40
40_windows-1252_bytes no windows-1252 $u40
EOF

# Every key has 132 digits. Typed keys are cooked: separators, spaces, line
# breaks and either case pass, and so do the shorter keys of earlier
# releases, whose numbers had no zero top words.
for group in 4 5 66; do
    check "sign --group $group" 0 "^([0-9a-f]{$group}-)+[0-9a-f]{1,$group}$" '^$' \
        sign --group "$group" "$work/key" "Ada Lovelace"
    [[ ${#out} == $((132 + (132 - 1) / group)) ]] && pass || fail "--group $group: '$out'"
    check "key in groups of $group verifies" 0 '^valid$' '^$' verify "$public" "Ada Lovelace" "$out"
done
while IFS='|' read -r what typed; do
    check "typed key: $what" 0 '^valid$' '^$' verify "$public" "Ada Lovelace" "$(eval "echo \"$typed\"")"
done <<'EOF'
dashes|$(sed 's/..../&-/g' <<<"$pair")
spaces|$(sed 's/....../& /g' <<<"$pair")
a trailing line break|$pair$'\n'
upper case and CRLF inside|${pair^^}$'\r\n'
tabs and colons|$(sed 's/.../&:\t/g' <<<"$pair")
EOF
check "the same name twice has another key" 0 '^[0-9a-f]{132}$' '^$' sign "$work/key" "Ada Lovelace"
[[ $out != "$pair" ]] && pass || fail "two keys for one name are the same"

# The key as written before: a number's zero top word dropped, in one
# number (128 digits) or both (124). Both top words are zero for most keys.
for attempt in {1..20}; do
    run sign "$work/key" "Ada Lovelace"
    [[ ${out:62:4} == 0000 && ${out:128:4} == 0000 ]] && break
done
full=$out
s_short=0f${full:2:60}
r_short=0f${full:68:60}
for short in "$s_short${full:66}" "$s_short$r_short"; do
    if [[ ${#short} == 128 || ${#short} == 124 ]]; then pass; else fail "shortened to ${#short}"; fi
    check "key of ${#short} digits" 0 '^valid$' '^$' verify "$public" "Ada Lovelace" "$short"
done

# -- ends the options, so a name may start with a dash.
check "a name with a dash, after --" 0 '^[0-9a-f]{132}$' '^$' sign -- "$work/key" "-Ada"
check "its key verifies" 0 '^valid$' '^$' verify -- "$public" "-ada" "$out"
check "an option after --" 0 '^[0-9a-f]{132}$' '^$' sign "$work/key" -- "--json"
check "a name with a dash, without --" 2 '^$' 'sign takes no option -Ada' sign "$work/key" "-Ada"
while IFS='|' read -r what pattern arguments; do
    read -ra words <<<"$arguments"
    check "$what" 2 '^$' "$pattern" "${words[@]/KEY/$work/key}"
done <<'EOF'
group 0|--group takes a number|sign --group 0 KEY Ada
group x|--group takes a number|sign --group=x KEY Ada
group without a value|--group needs a value|sign KEY Ada --group
json with a value|--json takes no value|sign --json=1 KEY Ada
format of sign|sign takes no option --format|sign --format c KEY Ada
unknown format|--format takes hex or c|pubkey --format rust KEY
encoding of pubkey|pubkey takes no option --encoding|pubkey --encoding UTF-8 KEY
EOF

# The public key as a C initialiser: the count, then the words least
# significant first; read back, they are the hex key.
check "pubkey --format c" 0 '^\{\{16(, 0x[0-9a-f]{4}){16}\}\}$' '^$' pubkey --format c "$work/key"
read -ra words <<<"$(tr -d '{},' <<<"$out")"
from_words=
for ((i = ${#words[@]} - 1; i >= 1; i--)); do from_words+=${words[i]#0x}; done
from_words=${from_words#"${from_words%%[!0]*}"}
[[ $from_words == "$public" ]] && pass || fail "the C initialiser reads back as $from_words, not $public"
check "pubkey --format=hex" 0 "^$public\$" '^$' pubkey --format=hex "$work/key"

# Issuing and checking in bulk. Lines end in LF or CRLF, the last perhaps
# in nothing; a line that cannot have a key is reported with its number and
# the others are issued. A name may hold a tab: the key follows the last.
printf 'Ada Lovelace\nBob\r\n\n   \nZoë\nJürgen Größ\nAnn\t"Q" O\\Brien\nlast' >"$work/names"
run_with_input "$work/names" sign "$work/key" -
printf '%s\n' "$out" >"$work/issued"
if [[ $code == 2 &&
    $(sed 's/\t[^\t]*$//' "$work/issued" | paste -sd '|') == "Ada Lovelace|Bob|Zoë|Jürgen Größ|Ann"$'\t''"Q" O\Brien|last' &&
    -z $(sed 's/.*\t//' "$work/issued" | grep -Ev '^[0-9a-f]{132}$') &&
    $err == "vorncrypt: line 3: the name is empty"*$'\n'"vorncrypt: line 4: the name is empty"* &&
    $(wc -l <<<"$err") == 2 ]]; then
    pass
else
    fail "batch sign: status $code, stdout '$out', stderr '$err'"
fi
check "a batch key verifies alone" 0 '^valid$' '^$' verify "$public" "Zoë" "$(sed -n 3p "$work/issued" | cut -f2)"
run_with_input "$work/issued" verify "$public" -
[[ $code == 0 && $out == $'valid\nvalid\nvalid\nvalid\nvalid\nvalid' && -z $err ]] && pass ||
    fail "batch verify: status $code, stdout '$out', stderr '$err'"
{ sed -n 1p "$work/issued"; sed -n 2p "$work/issued" | tr 0123456789abcdef 123456789abcdef0
  printf 'no tab\n'; sed -n 3p "$work/issued" | tr -d '\n'; } >"$work/mixed"
run_with_input "$work/mixed" verify "$public" -
[[ $code == 2 && $out == $'valid\ninvalid\ninvalid\nvalid' &&
    $err == "vorncrypt: line 3: no tab between a name and its key" ]] && pass ||
    fail "batch verify of mixed lines: status $code, stdout '$out', stderr '$err'"
grep -v Zoë "$work/issued" >"$work/all_but_one"
sed -n 3p "$work/issued" | tr a-f b-fa >>"$work/all_but_one"
run_with_input "$work/all_but_one" verify "$public" -
[[ $code == 1 && $out == $'valid\nvalid\nvalid\nvalid\nvalid\ninvalid' ]] && pass ||
    fail "batch verify with one invalid key: status $code, stdout '$out'"

if ((code_pages)); then
    printf 'Zoë ☃\nJürgen Größ\n' >"$work/ansi_names"
    run_with_input "$work/ansi_names" sign --encoding windows-1252 --group 6 "$work/key" -
    ansi_line=$out
    [[ $code == 2 && $err == "vorncrypt: line 1: the name's character U+2603 '☃' cannot be written in windows-1252" &&
        $ansi_line =~ ^Jürgen\ Größ$'\t'([0-9a-f]{6}-){21}[0-9a-f]{6}$ ]] && pass ||
        fail "batch sign --encoding: status $code, stdout '$out', stderr '$err'"
    printf '%s\n' "$ansi_line" >"$work/ansi_issued"
    run_with_input "$work/ansi_issued" verify --encoding windows-1252 "$public" -
    [[ $code == 0 && $out == valid ]] && pass || fail "batch verify --encoding: $code '$out' '$err'"
    run_with_input "$work/ansi_issued" verify "$public" -
    [[ $code == 1 && $out == invalid ]] && pass || fail "batch verify of a windows-1252 key as UTF-8: $out"
fi

# JSON Lines: name, checksum (as crc prints it) and key, read by a JSON
# parser and checked again; quotes, backslashes and tabs are escaped.
run_with_input "$work/names" sign --json "$work/key" -
printf '%s\n' "$out" >"$work/issued.json"
python3 - "$work/issued.json" >"$work/from_json" <<'EOF' || fail "JSON lines: not JSON"
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    entry = json.loads(line)
    assert sorted(entry) == ["checksum", "key", "name"], entry
    print(f"{entry['name']}\x1f{entry['checksum']}\x1f{entry['key']}")
EOF
json_failures=""
while IFS=$'\x1f' read -r json_name checksum key; do
    run crc "$json_name"
    [[ $out == "$checksum" ]] ||
        json_failures+=$'\n'"crc '$json_name' gave status $code, '$out' (JSON: $checksum), stderr '$err'"
    run verify "$public" "$json_name" "$key"
    [[ $out == valid ]] ||
        json_failures+=$'\n'"verify '$json_name' gave status $code, '$out', stderr '$err'"
done <"$work/from_json"
json_names=$(cut -d $'\x1f' -f1 "$work/from_json" | paste -sd '|')
[[ -z $json_failures && $json_names == "Ada Lovelace|Bob|Zoë|Jürgen Größ|Ann"$'\t''"Q" O\Brien|last' ]] &&
    pass || fail "JSON lines: names '$json_names'$json_failures"

# Lost output stops a batch with the system's reason.
seq -f 'Customer %g' 1 20000 >"$work/lost_names"
for command in "sign $work/key -" "verify $public -"; do
    read -ra arguments <<<"$command"
    input=$work/lost_names
    [[ ${arguments[0]} == verify ]] && input=$work/issued
    timeout --kill-after=5 60 "${tool[@]}" "${arguments[@]}" <"$input" >/dev/full 2>"$work/stderr"
    code=$?
    err=$(tr -d '\r' <"$work/stderr")
    [[ $code == 1 && $err =~ "cannot write standard output: No space left on device"$ ]] && pass ||
        fail "batch ${arguments[0]} into a full standard output: status $code, stderr '$err'"
done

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

# On a terminal a long batch shows its progress, and the time left when its
# input is a file. Twice the batch's lines take seconds even on a fast
# machine; the pipe pauses for longer than the delay before progress shows.
if ((!windows)) && command -v script >/dev/null; then
    cat "$work/many_issued" "$work/many_issued" >"$work/long"
    for source in file pipe; do
        if [[ $source == file ]]; then
            redirect="<'$work/long'"
            lines=$((2 * batch))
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
    for command in "keygen $work/probed" "pubkey $work/probed" "sign $work/probed Ada" \
        "sign $work/probed -"; do
        read -ra arguments <<<"$command"
        VORNCRYPT_FREED_HEX_LOG=$work/freed LD_PRELOAD=$probe run "${arguments[@]}" <<<"Ada"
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
