# shellcheck shell=bash
# Names: their encodings, the bytes a checking host passes, and the names
# that make poor keys.
find_code_pages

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
    check_tool "verify --encoding windows-1252" 0 '^valid$' '^$' \
        verify --encoding windows-1252 "$public" "$name" "${keys_by_encoding[latin1]}"
    check_tool "verify of a windows-1252 key as UTF-8" 1 '^invalid$' '^$' \
        verify "$public" "$name" "${keys_by_encoding[latin1]}"
    check_tool "crc --encoding" 0 '^[0-9a-f]{8}$' '^$' crc --encoding windows-1252 "$name"
    [[ $out != $(run crc "$name"; echo "$out") ]] && pass || fail "crc is the same in both encodings"
    check_tool "character not in the encoding" 2 '^$' \
        "^vorncrypt: the name's character U\\+2603 '☃' cannot be written in windows-1252$" \
        sign --encoding windows-1252 "$work/key" "Zoë ☃"
fi
check_tool "unknown encoding" 2 '^$' "unknown encoding 'no-such-set'" \
    sign --encoding no-such-set "$work/key" "Ada"
if ((!windows)); then
    check_tool "a name that is not UTF-8" 2 '^$' 'not UTF-8: byte 0xfc at position 2' \
        sign "$work/key" $'J\xfcrgen'
    # iconv's look-alikes are refused too: the key is for the exact name.
    check_tool "a character only transliterated" 2 '^$' \
        "^vorncrypt: the name's character U\\+00EB 'ë' cannot be written in ASCII//TRANSLIT$" \
        sign --encoding ASCII//TRANSLIT "$work/key" "Zoë"
fi

# Names that make poor keys: one that cooks to nothing is refused; one whose
# cooked form is longer than the 79 bytes that count is signed with a
# warning. The bytes count, not the characters, in the chosen encoding.
a79=$(printf 'a%.0s' {1..79})
u40=$(printf 'ü%.0s' {1..40})
for poor in "" "   "; do
    check_tool "name '$poor'" 2 '^$' '^vorncrypt: the name is empty once its spaces are dropped' \
        sign "$work/key" "$poor"
done
shortened='^vorncrypt: warning: only the first 79 bytes of the cooked name count'
while read -r what warning encoding name; do
    [[ $encoding == UTF-8 ]] || ((code_pages)) || continue
    [[ $warning == yes ]] && pattern=$shortened || pattern='^$'
    check_tool "name of $what" 0 '^[0-9a-f]{132}$' "$pattern" sign --encoding "$encoding" \
        "$work/key" "$name"
    check_tool "name of $what: its key verifies" 0 '^valid$' '^$' \
        verify --encoding "$encoding" "$public" "$name" "$out"
done <<EOF
79_bytes no UTF-8 $a79
80_bytes yes UTF-8 ${a79}b
79_bytes_and_spaces no UTF-8 ${a79:40}   ${a79:39}
80_UTF-8_bytes yes UTF-8 $u40
40_windows-1252_bytes no windows-1252 $u40
EOF

# UTF-8 at the edges of its forms, through standard input, which passes
# bytes untranslated on both systems: the first and last character of
# each length and those beside the surrogates are names; overlong forms,
# surrogates, values past U+10FFFF and cut or stray bytes are not. U+0000
# is refused, not taken as the name's end.
while read -r hex _; do printf "a$(sed 's/../\\x&/g' <<<"$hex")z\n"; done >"$work/edges" <<'EOF2'
7f U+007F
c280 U+0080
dfbf U+07FF
e0a080 U+0800
ed9fbf U+D7FF
ee8080 U+E000
efbfbf U+FFFF
f0908080 U+10000
f48fbfbf U+10FFFF
c080 overlong
c1bf overlong
e09fbf overlong
f08fbfbf overlong
eda080 U+D800
edbfbf U+DFFF
f4908080 U+110000
f5808080 no lead
80 stray
e282 cut
ff no lead
00 U+0000
EOF2
run_with_input "$work/edges" sign "$work/key" -
printf '%s\n' "$out" >"$work/edges_issued"
expected_refusals=$(for line in {10..20}; do
    byte=$(sed -n "${line}p" "$work/edges" | od -An -tx1 -j1 -N1 | tr -d ' ')
    echo "vorncrypt: line $line: the name is not UTF-8: byte 0x$byte at position 2 starts no character"
done; echo "vorncrypt: line 21: the name holds the character U+0000, which would end it")
[[ $code == 2 && $(cut -f1 "$work/edges_issued") == "$(head -n 9 "$work/edges")" && $err == "$expected_refusals" ]] &&
    pass || fail "names at the edges of UTF-8: status $code, stderr '$err'"
run_with_input "$work/edges_issued" verify "$public" -
[[ $code == 0 && $out == $(printf 'valid%.0s\n' {1..9}) ]] && pass ||
    fail "keys of names at the edges of UTF-8: status $code, '$out', stderr '$err'"

if ((code_pages)); then
    # A zero byte in the converted name would end it for CalcUserCRC: each
    # character of UTF-16LE has one, so no name can be written in it. (The
    # code pages Windows converts to hold no such character.)
    if ((!windows)); then
        check_tool "a name whose conversion holds a zero byte" 2 '^$' \
            "^vorncrypt: the name's character U\\+0041 'A' cannot be written in UTF-16LE$" \
            sign --encoding UTF-16LE "$work/key" "Ada"
    fi
    # A converted name may be of any length: 300 characters, 300 bytes.
    u300=$(printf 'ü%.0s' {1..300})
    check_tool "a name of 300 windows-1252 bytes" 0 '^[0-9a-f]{132}$' "$shortened" \
        sign --encoding windows-1252 "$work/key" "$u300"
    check_tool "the key of 300 windows-1252 bytes verifies" 0 '^valid$' '^$' \
        verify --encoding windows-1252 "$public" "$u300" "$out"
fi
