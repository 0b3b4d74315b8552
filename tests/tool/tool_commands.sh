# shellcheck shell=bash
# The commands one at a time: their output, exit status and refusals.
check_tool "crc" 0 '^4dfc7f47$' '^$' crc "A B  C"
check_tool "cook" 0 '^abc$' '^$' cook "A B  C"
check_tool "cookkey" 0 '^12abcdef$' '^$' cookkey "12-AB:cd Ef"
check_tool "demo" 0 'All steps behaved as they should' '^$' demo
for help in --help -h help; do
    check_tool "$help" 0 '^usage: vorncrypt .*pubkey .*FILE' '^$' "$help"
done
check_tool "--version" 0 "^vorncrypt ${version//./\\.}\$" '^$' --version

# keygen, pubkey, sign and verify with one key.
check_tool "keygen" 0 '^[0-9a-f]+$' '^$' keygen --no-passphrase "$work/fresh"
fresh_public=$out
[[ $fresh_public != "$public" ]] && pass || fail "two keygen runs gave one key"
if key_mode_is_private "$work/fresh"; then pass; else fail "key file mode $(stat -c %a "$work/fresh")"; fi
[[ $(<"$work/fresh") =~ ^private\ [0-9a-f]+$'\n'public\ $fresh_public$ && $(wc -l <"$work/fresh") == 2 ]] &&
    pass || fail "a key file is its private key's line and its public key's: '$(<"$work/fresh")'"
check_tool "keygen refuses to overwrite" 1 '^$' "cannot create key file '.*/key': File exists$" \
    keygen --no-passphrase "$work/key"
check_tool "keygen into a missing folder" 1 '^$' "cannot create key file '.*': " \
    keygen --no-passphrase "$work/nothing/key"
check_tool "pubkey gives what keygen printed" 0 "^$public\$" '^$' pubkey "$work/key"
check_tool "sign" 0 '^[0-9a-f]{132}$' '^$' sign "$work/key" "Ada Lovelace"
pair=$out
check_tool "verify valid" 0 '^valid$' '^$' verify "$public" "ADA LOVELACE" "$pair"
check_tool "verify wrong name" 1 '^invalid$' '^$' verify "$public" "Alan Turing" "$pair"
run keygen --no-passphrase "$work/other"
# A key under another key pair recovers a value a license could have; a
# build without SHA-256 says it cannot tell.
wrong_key='^invalid(: this build checks plain keys alone .*)?$'
check_tool "verify other key" 1 "$wrong_key" '^$' verify "$out" "Ada Lovelace" "$pair"
tampered=${pair:0:10}$([[ ${pair:10:1} == 0 ]] && echo 1 || echo 0)${pair:11}
check_tool "verify tampered pair" 1 "$wrong_key" '^$' verify "$public" "Ada Lovelace" "$tampered"

# A key file written elsewhere may end its lines with CRLF, and one
# written by hand may lack its last line end.
sed 's/$/\r/' "$work/key" >"$work/crlf"
printf '%s' "$(<"$work/key")" >"$work/unended"
chmod 600 "$work/crlf" "$work/unended"
check_tool "CRLF key file: pubkey" 0 "^$public\$" '^$' pubkey "$work/crlf"
check_tool "CRLF key file: sign" 0 '^[0-9a-f]{132}$' '^$' sign "$work/crlf" "Ada"
check_tool "CRLF key file: its pair verifies" 0 '^valid$' '^$' verify "$public" "Ada" "$out"
check_tool "key file without a line end: pubkey" 0 "^$public\$" '^$' pubkey "$work/unended"

# System failures exit 1 with the system's reason; usage errors exit 2.
check_tool "missing key file" 1 '^$' "cannot read key file '.*/nothing': $missing_reason$" \
    sign "$work/nothing" "Ada"
check_tool "no command" 2 '^$' 'no command given'
check_tool "unknown command" 2 '^$' "unknown command 'frobnicate'" frobnicate
check_tool "unknown option" 2 '^$' "unknown command '--frobnicate'" --frobnicate
check_tool "wrong argument count" 2 '^$' 'sign needs NAME' sign "$work/key"

# A public key that no key can be valid for is the vendor's mistake, not an
# invalid key: no number, one too large, O (0), or fixed numbers that are no
# point of the subgroup of order n (the last two are a real key with one
# digit changed; its last bit alone would only pick the point's negative).
for bad in 12xz "$(printf '1%.0s' {1..65})" "" 0 1 2 \
    3a318501d94941502bf35c635f86cdb922b27279dfcb971903922288968c2f70 \
    2a318501d94941502bf35c635f86cdb922b27279dfcb971903922288968c2f72; do
    check_tool "public key '$bad'" 2 '^$' '^vorncrypt: PUBLIC .*(no usable public key|neither a public key)' \
        verify "$bad" "Ada" "$pair"
done
check_tool "public key with leading zeros" 0 '^valid$' '^$' verify "0000$public" "Ada Lovelace" "$pair"
check_tool "public key in upper case" 0 '^valid$' '^$' verify "${public^^}" "Ada Lovelace" "$pair"
check_tool "malformed key text is an invalid key" 1 '^invalid$' '^$' verify "$public" "Ada" "0"

# Every key has 132 digits. Typed keys are cooked: separators, spaces, line
# breaks and either case pass, and so do the shorter keys of earlier
# releases, whose numbers had no zero top words.
for group in 4 5 66; do
    check_tool "sign --group $group" 0 "^([0-9a-f]{$group}-)+[0-9a-f]{1,$group}$" '^$' \
        sign --group "$group" "$work/key" "Ada Lovelace"
    [[ ${#out} == $((132 + (132 - 1) / group)) ]] && pass || fail "--group $group: '$out'"
    check_tool "key in groups of $group verifies" 0 '^valid$' '^$' verify "$public" "Ada Lovelace" "$out"
done
while IFS='|' read -r what typed; do
    check_tool "typed key: $what" 0 '^valid$' '^$' verify "$public" "Ada Lovelace" "$(eval "echo \"$typed\"")"
done <<'EOF'
dashes|$(sed 's/..../&-/g' <<<"$pair")
spaces|$(sed 's/....../& /g' <<<"$pair")
a trailing line break|$pair$'\n'
upper case and CRLF inside|${pair^^}$'\r\n'
tabs and colons|$(sed 's/.../&:\t/g' <<<"$pair")
EOF
check_tool "the same name twice has another key" 0 '^[0-9a-f]{132}$' '^$' sign "$work/key" "Ada Lovelace"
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
    check_tool "key of ${#short} digits" 0 '^valid$' '^$' verify "$public" "Ada Lovelace" "$short"
done

# -- ends the options, so a name may start with a dash.
check_tool "a name with a dash, after --" 0 '^[0-9a-f]{132}$' '^$' sign -- "$work/key" "-Ada"
check_tool "its key verifies" 0 '^valid$' '^$' verify -- "$public" "-ada" "$out"
check_tool "an option after --" 0 '^[0-9a-f]{132}$' '^$' sign "$work/key" -- "--json"
check_tool "a name with a dash, without --" 2 '^$' 'sign takes no option -Ada' sign "$work/key" "-Ada"
while IFS='|' read -r what pattern arguments; do
    read -ra words <<<"$arguments"
    check_tool "$what" 2 '^$' "$pattern" "${words[@]/KEY/$work/key}"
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
check_tool "pubkey --format c" 0 '^\{\{16(, 0x[0-9a-f]{4}){16}\}\}$' '^$' pubkey --format c "$work/key"
read -ra words <<<"$(tr -d '{},' <<<"$out")"
from_words=
for ((i = ${#words[@]} - 1; i >= 1; i--)); do from_words+=${words[i]#0x}; done
from_words=${from_words#"${from_words%%[!0]*}"}
[[ $from_words == "$public" ]] && pass || fail "the C initialiser reads back as $from_words, not $public"
check_tool "pubkey --format=hex" 0 "^$public\$" '^$' pubkey --format=hex "$work/key"
