# shellcheck shell=bash
# Issuing and checking in bulk: the lines of standard input, and what each
# gives.
find_code_pages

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
check_tool "a batch key verifies alone" 0 '^valid$' '^$' verify "$public" "Zoë" "$(sed -n 3p "$work/issued" | cut -f2)"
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
# A build without SHA-256 says why it calls the wrong key invalid.
[[ $code == 1 && ${out%%: this build checks plain keys alone *} == $'valid\nvalid\nvalid\nvalid\nvalid\ninvalid' ]] && pass ||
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
while IFS=$'\x1f' read -r json_name checksum _; do
    run crc "$json_name"
    [[ $out == "$checksum" ]] ||
        json_failures+=$'\n'"crc '$json_name' gave status $code, '$out' (JSON: $checksum), stderr '$err'"
done <"$work/from_json"
# The keys for the names as the parser read them, checked in one batch.
cut -d $'\x1f' -f1,3 --output-delimiter=$'\t' "$work/from_json" >"$work/json_pairs"
run_with_input "$work/json_pairs" verify "$public" -
[[ $code == 0 && $out == $(printf 'valid\n%.0s' {1..6}) ]] ||
    json_failures+=$'\n'"verify of the JSON lines' names and keys gave status $code, '$out', stderr '$err'"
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

# The checksum docs/tool.md shows in its JSON example is what crc prints.
run crc "Ada Lovelace"
grep -qF "{\"name\":\"Ada Lovelace\",\"checksum\":\"$out\"," "$here/../../docs/tool.md" && pass ||
    fail "docs/tool.md's JSON example does not give \"Ada Lovelace\" the checksum $out"

# How lines are read. A CR ends a line only before an LF, or at the very
# end, where it is a CRLF cut short; a CR inside a line is part of the
# name. Each name is signed as read, as its key shows (the output's CRs
# are dropped by run, as Windows programs end their lines with CRLF).
printf 'Ada\r\nB\rob\nlast\r' >"$work/cr_names"
run_with_input "$work/cr_names" sign "$work/key" -
IFS=$'\n' read -rd '' -a issued <<<"$out"
names_seen=$(printf '%s\n' "${issued[@]}" | cut -f1 | od -An -c | tr -s ' ')
[[ $code == 0 && ${#issued[@]} == 3 && $names_seen == ' A d a \n B o b \n l a s t \n' ]] && pass ||
    fail "lines ending in CR: status $code, names $names_seen, stderr '$err'"
for at in 0 1 2; do
    name=$(printf 'Ada\nB\rob\nlast' | sed -n "$((at + 1))p")
    check_tool "line $((at + 1)) is signed as read" 0 '^valid$' '^$' verify "$public" "$name" "${issued[at]##*$'\t'}"
done

# A read error stops the batch with the system's reason.
if ((!windows)); then
    # verify's 1 tells of invalid keys, so input it cannot read is a 2.
    for command in "1 sign $work/key -" "2 verify $public -"; do
        read -ra arguments <<<"$command"
        check_tool "${arguments[1]} with a folder as standard input" "${arguments[0]}" '^$' \
            '^vorncrypt: cannot read standard input: Is a directory$' "${arguments[@]:1}" <"$work"
    done
fi

# The warning for a name whose first 79 cooked bytes are all that count
# is given in a batch too, by its line number, and the key is issued.
printf 'Ada\n%s\nBob\n' "$(printf 'a%.0s' {1..80})" >"$work/long_names"
run_with_input "$work/long_names" sign "$work/key" -
[[ $code == 0 && $(wc -l <<<"$out") == 3 &&
    $err == "vorncrypt: warning: line 2: only the first 79 bytes of the cooked name count"* &&
    $(wc -l <<<"$err") == 1 ]] && pass ||
    fail "batch with an 80-byte name: status $code, stderr '$err'"

# Lines are at most 65,536 bytes without their line end: a longer one is
# refused by its number and the others are issued, the longest taken
# among them (a name that long cooks to more than 79 bytes: a warning).
{
    echo Ada
    head -c 65537 /dev/zero | tr '\0' x; echo
    head -c 65536 /dev/zero | tr '\0' y; printf '\r\n'
    head -c 200000 /dev/zero | tr '\0' z; echo
    echo Bob
} >"$work/longest_lines"
run_with_input "$work/longest_lines" sign "$work/key" -
[[ $code == 2 && $(cut -c1-3 <<<"$out" | paste -sd ' ') == "Ada yyy Bob" &&
    $(sed -n 2p <<<"$out" | cut -f1 | wc -c) == 65537 &&
    $err == *"vorncrypt: line 2: longer than 65536 bytes, the longest line taken"* &&
    $err == *"vorncrypt: line 4: longer than 65536 bytes, the longest line taken"* &&
    $err == *"line 3: only the first 79 bytes"* ]] && pass ||
    fail "batch with overlong lines: status $code, $(wc -l <<<"$out") lines, stderr '${err:0:400}'"

# A batch of checks whose last line was cut short inside its key says so;
# a last line that is whole but lacks its line end is checked as any.
{ sed -n 1p "$work/issued"; sed -n 2p "$work/issued" | head -c 50; } >"$work/torn"
run_with_input "$work/torn" verify "$public" -
[[ $code == 2 && $out == $'valid\ntruncated' &&
    $err == "vorncrypt: line 2: truncated: the input ends inside this line, before a whole key" ]] &&
    pass || fail "batch verify of a torn last line: status $code, stdout '$out', stderr '$err'"
{ sed -n 1p "$work/issued"; sed -n 2p "$work/issued" | head -c 2; } >"$work/torn_name"
run_with_input "$work/torn_name" verify "$public" -
[[ $code == 2 && $out == $'valid\ntruncated' ]] && pass ||
    fail "batch verify of a last line cut inside its name: status $code, stdout '$out', stderr '$err'"
{ sed -n 1p "$work/issued"; sed -n 2p "$work/issued" | tr -d '\n'; } >"$work/unended_issued"
run_with_input "$work/unended_issued" verify "$public" -
[[ $code == 0 && $out == $'valid\nvalid' ]] && pass ||
    fail "batch verify of a whole last line without its line end: status $code, stdout '$out'"
