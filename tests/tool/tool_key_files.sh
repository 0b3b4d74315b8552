# shellcheck shell=bash
# Key files: their form, their checks, who may access them, and that no
# copy of a private key outlives its use.
# Key files that are no key files: the form is a usage error, with the
# reason.
while read -r name reason content; do
    printf "$content" >"$work/$name"
    chmod 600 "$work/$name"
    check_tool "key file $name" 2 '^$' "is not a private key file: ${reason//_/ }" \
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
long_first_form its_line_is_not_a_hex_number 11111111111111111111111111111111111111111111111111111111111111111\n
EOF

# Only a regular file can be a key file; opening one that is not must not
# wait (a FIFO without a writer blocks a plain open for ever).
mkfifo "$work/fifo"
for special in "$work/fifo" /dev/null; do
    check_tool "key file $special" 2 '^$' "is not a regular file" sign "$special" "Ada"
done
if ((!windows)); then
    check_tool "key file a folder" 2 '^$' "is not a regular file" pubkey "$work"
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
    check_tool "key file mode $mode" 1 '^$' \
        "key file '.*' is accessible by others \\(.*\\); a private key file must be its owner's alone$remedy" \
        sign "$work/key$mode" "Ada"
done
if ((!windows)); then
    cp "$work/key" "$work/key o'dd"
    chmod 644 "$work/key o'dd"
    check_tool "mode error of a path with a quote" 1 '^$' "chmod 600 '$work/key o'\\\\''dd'$" \
        sign "$work/key o'dd" "Ada"
fi
cp "$work/key" "$work/key400"
chmod 400 "$work/key400"
check_tool "key file mode 400" 0 "^$public\$" '^$' pubkey "$work/key400"

# Lost output is a failure: the public key keygen could not print is not
# lost with it, as the key file stays and pubkey prints it.
timeout --kill-after=5 60 "${tool[@]}" keygen --no-passphrase "$work/lost" >/dev/full 2>"$work/stderr"
code=$?
err=$(<"$work/stderr")
if [[ $code == 1 && ${err//$'\r'/} =~ "cannot write standard output: No space left on device"$ ]]; then
    pass
else
    fail "keygen into a full standard output: status $code, stderr '$err'"
fi
check_tool "pubkey of the key keygen could not print" 0 '^[0-9a-f]+$' '^$' pubkey "$work/lost"
timeout --kill-after=5 60 "${tool[@]}" crc "Ada" >/dev/full 2>/dev/null
code=$?
if [[ $code == 1 ]]; then pass; else fail "crc into a full standard output: status $code"; fi

# No piece of a private key's hex may be left in freed heap memory. The
# public key's hex goes through the heap, so it shows that the probe works.
if [[ -n $probe ]]; then
    for command in "keygen --no-passphrase $work/probed" "pubkey $work/probed" "sign $work/probed Ada" \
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
    key=$(sed -n 's/^private //p' "$work/probed")
    leaked=
    for ((at = 0; at + 16 <= ${#key}; at++)); do
        grep -qiF "${key:at:16}" "$work/freed" 2>/dev/null && leaked=${key:at:16}
    done
    if [[ -z $leaked ]]; then pass; else fail "freed heap memory held the key's digits $leaked"; fi
fi

# The form keygen writes, byte for byte, as docs/tool.md shows it for the
# private key of bindings/known_answers.txt: a file of 1.x, its line alone,
# gets the public key's line from pubkey --rewrite, and says nothing of its
# missing public key while being mended.
known() { sed -n "s/^$1 //p" "$here/../../bindings/known_answers.txt"; }
known_private=$(known private_key)
known_public=$(known public_key)
printf 'private %s\npublic %s\n' "$known_private" "$known_public" >"$work/known_form"
printf '%s\n' "$known_private" >"$work/first_form"
chmod 600 "$work/first_form"
check_tool "pubkey --rewrite of a 1.x key file" 0 "^$known_public\$" '^$' pubkey --rewrite "$work/first_form"
cmp -s "$work/first_form" "$work/known_form" && pass ||
    fail "the rewritten key file is not the documented form: '$(<"$work/first_form")'"
key_mode_is_private "$work/first_form" && pass || fail "the rewritten key file's mode is $(stat -c %a "$work/first_form")"
[[ ! -e $work/first_form.new ]] && pass || fail "pubkey --rewrite left its new file beside the key file"
grep -qzF "$(<"$work/known_form")" "$here/../../docs/tool.md" && pass ||
    fail "docs/tool.md does not show the key file of the known answers"
check_tool "the rewritten key file is read without a warning" 0 "^$known_public\$" '^$' pubkey "$work/first_form"
: >"$work/first_form.new"
check_tool "pubkey --rewrite beside a new file left behind" 1 '^$' \
    "^vorncrypt: cannot rewrite key file '$work/first_form': '$work/first_form.new': File exists$" \
    pubkey --rewrite "$work/first_form"
cmp -s "$work/first_form" "$work/known_form" && pass || fail "a refused rewrite changed the key file"

# A 1.x key file is still read, with a warning that says how to mend it.
printf '%s\r\n' "$known_private" >"$work/first_form_crlf"
chmod 600 "$work/first_form_crlf"
for command in "pubkey" "sign"; do
    check_tool "a 1.x key file: $command" 0 '^[0-9a-f]+$' \
        "^vorncrypt: warning: key file '$work/first_form_crlf' holds no public key, so damage to it cannot be seen; add it with 'vorncrypt pubkey --rewrite $work/first_form_crlf'$" \
        $command "$work/first_form_crlf" $([[ $command == sign ]] && echo Ada)
done
check_tool "a key from a 1.x key file verifies" 0 '^valid$' '^$' verify "$known_public" "Ada" "$out"

# Damaged key files are refused, saying how. Cut anywhere, a file in the
# new form lacks its public key or holds another; a 1.x file cut short
# lacks its line end. The longest files taken are 147 bytes (66 in the
# 1.x form), both lines with all 64 digits and CRLF; one byte more is too
# long even when its digits are leading zeros, and even when the file
# without its last byte would be a key file.
zeros64() { printf '%64s' "$1" | tr ' ' 0; }
full=$(<"$work/known_form")
first_line=${full%%$'\n'*}
changed=${full:0:20}$([[ ${full:20:1} == 1 ]] && echo 2 || echo 1)${full:21}
longest_private=$(zeros64 "$known_private")
longest_public=$(zeros64 "$known_public")
while IFS='|' read -r name reason content; do
    printf '%b' "$(eval "echo \"$content\"")" >"$work/$name"
    chmod 600 "$work/$name"
    check_tool "key file $name" 2 '^$' "is not a private key file: $reason" sign "$work/$name" "Ada"
done <<'EOF2'
cut_in_private|it lacks the line of its public key, so it may have been cut short|${full:0:30}
cut_after_private|it lacks the line of its public key, so it may have been cut short|$first_line\n
cut_in_public|its public key is not that of its private key: the file is damaged|${full:0:120}
one_digit_changed|its public key is not that of its private key: the file is damaged|$changed
a_lone_1|its one line has no line end, so it may have been cut short|1
first_form_cut|its one line has no line end, so it may have been cut short|${known_private:0:30}
public_key_unlabelled|it lacks the line of its public key, so it may have been cut short|$first_line\n$known_public\n
private_not_hex|its private key is not a hex number|private x$known_private\npublic $known_public\n
public_not_hex|its public key is not a hex number|$first_line\npublic x$known_public\n
private_zero|its private key is not in 1 .. n-1|private 0\npublic $known_public\n
three_lines|it holds more than two lines|$full\n\n
one_byte_too_long|it is longer than a key file|private 0$longest_private\r\npublic $longest_public\r\n
too_long_whole_without_its_last_byte|it is longer than a key file|private 000$longest_private\npublic $longest_public\n
EOF2
printf 'private %s\r\npublic %s\r\n' "$longest_private" "$longest_public" >"$work/longest"
printf '%s\r\n' "$longest_private" >"$work/longest_first_form"
chmod 600 "$work/longest" "$work/longest_first_form"
[[ $(wc -c <"$work/longest") == 147 && $(wc -c <"$work/longest_first_form") == 66 ]] && pass ||
    fail "the longest key files are not of 147 and 66 bytes"
check_tool "the longest key file" 0 "^$known_public\$" '^$' pubkey "$work/longest"
check_tool "the longest 1.x key file" 0 "^$known_public\$" 'warning: .* holds no public key' \
    pubkey "$work/longest_first_form"

# A key file that cannot be written whole is not left behind: with no room
# for a byte (the file size limit, whose signal is ignored, makes the
# write fail as a full disk would), keygen creates nothing, and a key file
# being rewritten stays as it was.
if ((!windows)); then
    limited() { (trap '' XFSZ; ulimit -f 0; "${tool[@]}" "$@" 2>&1; echo "status $?"); }
    said=$(limited keygen --no-passphrase "$work/unwritten")
    [[ $said == "vorncrypt: cannot create key file '$work/unwritten': File too large"$'\n'"status 1" &&
        ! -e $work/unwritten ]] && pass || fail "keygen into a file that cannot grow: $said"
    printf '%s\n' "$known_private" >"$work/unmended"
    chmod 600 "$work/unmended"
    said=$(limited pubkey --rewrite "$work/unmended")
    [[ $said =~ "cannot rewrite key file '$work/unmended': '$work/unmended.new': File too large"$'\n'"status 1"$ &&
        $(<"$work/unmended") == "$known_private" && ! -e $work/unmended.new ]] && pass ||
        fail "pubkey --rewrite of a file that cannot grow: $said"
fi

# No copy of the private key stays in the tool's memory but the one it
# signs with, and none once it is done: the stack and the heap of a paused
# tool are searched for it (python3 -B writes no byte code into the source
# tree).
if ((native_linux)) && [[ $(uname -m) == x86_64 ]]; then
    check "the private key in the tool's memory" python3 -B "$here/key_memory.py" "${tool[0]}" "$work/key"
fi
