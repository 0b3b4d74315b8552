#!/usr/bin/env bash
# License keys through the vorncrypt binary: the known answers of
# bindings/known_answers.txt, the attacks a license must withstand, expiry
# at its boundaries, revocation, bulk runs and their serials.
#
# license_test.sh [--emulator COMMAND] [--license-host HOST] KNOWN_ANSWERS TOOL
#   --emulator      runs TOOL and HOST under COMMAND, its words split at spaces
#   --license-host  the C license helper in a host of the same build
#                   (license_host.c), for licenses across implementations
set -u
emulator=()
host=
while [[ $1 == --* ]]; do
    case $1 in
        --emulator) read -ra emulator <<<"$2" ;;
        --license-host) host=$2 ;;
        *) echo "license_test.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
known=$1
tool=("${emulator[@]}" "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
passed=0
failed=0

# vc ARGUMENTS...: sets out (CRs dropped, as Windows ends lines with CRLF),
# err and status.
vc() {
    out=$(timeout --kill-after=5 120 "${tool[@]}" "$@" 2>"$work/err")
    status=$?
    out=${out//$'\r'/}
    err=$(<"$work/err")
    err=${err//$'\r'/}
}

# expect WHAT STATUS STDOUT ARGUMENTS...: the run gives exactly these.
expect() {
    local what=$1 want_status=$2 want_out=$3
    shift 3
    vc "$@"
    if [[ $status == "$want_status" && $out == "$want_out" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what: status $status (want $want_status), stdout '$out', stderr '$err'"
        echo "        want stdout '$want_out'"
    fi
}

verdict() {  # verdict WHAT CONDITION-STATUS
    if [[ $2 == 0 ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $1"
    fi
}

# The UTF-8 text of code points in hex, as known_answers.txt writes names.
text_of_code_points() {
    local point text=
    for point in "$@"; do text+=$(printf "\\U$(printf %08x "0x$point")"); done
    printf %s "$text"
}

public=$(awk '$1 == "public_key" {print $2}' "$known")
private=$(awk '$1 == "private_key" {print $2}' "$known")
printf '%s\n' "$private" >"$work/vendor.key"
chmod 600 "$work/vendor.key"

# Exit statuses by name.
declare -A exit_status=([valid]=0 [invalid]=1 [expired]=3 [revoked]=4)

# ---- Known answers: every check line of every vector, as text and JSON.
ids=$(awk '$1 == "license" {print $2}' "$known" | uniq)
[[ -n $ids ]] || { echo "FAILED: $known has no license vectors"; exit 1; }
for id in $ids; do
    field() { awk -v id="$id" -v f="$1" '$1 == "license" && $2 == id && $3 == f {
        $1 = $2 = $3 = ""; sub(/^ +/, ""); print }' "$known"; }
    read -ra points <<<"$(field name)"
    name=$(text_of_code_points "${points[@]}")
    encoding=$(field encoding)
    key=$(field key)
    features=$(field features)
    [[ $features == - ]] && features=none
    expires=$(field expires)
    fields="product=$(field product) edition=$(field edition) features=$features expires=$expires"
    json_features=[${features/none/}]
    if [[ $expires == never ]]; then json_expires=null; else json_expires=\"$expires\"; fi
    json_fields="\"product\":$(field product),\"edition\":$(field edition),\"features\":$json_features,\"expires\":$json_expires"
    tail_fields="seats=$(field seats) serial=$(field serial)"
    json_tail="\"seats\":$(field seats),\"serial\":$(field serial)"
    while read -r today state days revoked; do
        printf '%s\n' ${revoked//,/ } | grep -v '^-$' >"$work/revoked"
        options=(--encoding "$encoding" --today "$today" --revoked "$work/revoked")
        if [[ $state == invalid ]]; then
            line=invalid
            json='{"status":"invalid"}'
            if [[ $(field version) != 1 ]]; then
                reason="license version $(field version) is unknown to this checker"
                line="invalid: $reason"
                json="{\"status\":\"invalid\",\"reason\":\"$reason\"}"
            fi
        elif [[ $days == never ]]; then
            line="$state $fields $tail_fields"
            json="{\"status\":\"$state\",$json_fields,\"days_left\":null,$json_tail}"
        else
            line="$state $fields days_left=$days $tail_fields"
            json="{\"status\":\"$state\",$json_fields,\"days_left\":$days,$json_tail}"
        fi
        expect "$id on $today" "${exit_status[$state]}" "$line" \
            verify "${options[@]}" "$public" "$name" "$key"
        expect "$id on $today as JSON" "${exit_status[$state]}" "$json" \
            verify --json "${options[@]}" "$public" "$name" "$key"
    done < <(field check)
    while read -r bytes state; do
        other=$(printf "$(sed 's/../\\x&/g' <<<"$bytes")" | iconv -f "$encoding" -t UTF-8)
        expect "$id for another name" "${exit_status[$state]}" "$state" \
            verify --encoding "$encoding" "$public" "$other" "$key"
    done < <(field other_name)
    # Issued again by the tool with the vector's fields: a fresh one-time
    # number gives another key that shows the same license.
    if [[ $(field version) == 1 ]]; then
        vc sign --license --encoding "$encoding" --product "$(field product)" \
            --edition "$(field edition)" --features "$features" --expires "$expires" \
            --seats "$(field seats)" --serial "$(field serial)" "$work/vendor.key" "$name"
        read -r today state days revoked < <(field check)
        day_part="days_left=$days "
        [[ $days == never ]] && day_part=
        expect "$id issued by the tool" 0 "valid $fields ${day_part}$tail_fields" \
            verify --encoding "$encoding" --today "$today" "$public" "$name" "$out"
    fi
done

# ---- A key pair of the test's own, and a license to attack.
vc keygen --no-passphrase "$work/own.key"
own=$out
license_options=(--license --product 9 --edition 2 --features 1,4 --expires 2030-01-31 --seats 3)
ansi=(--encoding windows-1252)
vc sign "${ansi[@]}" "${license_options[@]}" --serial 41 "$work/own.key" "Jürgen Größ"
license=$out
vc sign "${ansi[@]}" "$work/own.key" "Jürgen Größ"
plain=$out
valid_line="valid product=9 edition=2 features=1,4 expires=2030-01-31 days_left=0 seats=3 serial=41"

# Expiry at its boundaries: the last day valid, the next expired.
expect "last day" 0 "$valid_line" \
    verify --today 2030-01-31 "${ansi[@]}" "$own" "Jürgen Größ" "$license"
expired_line=${valid_line/valid/expired}
expect "the day after" 3 "${expired_line/days_left=0/days_left=-1}" \
    verify --today 2030-02-01 "${ansi[@]}" "$own" "Jürgen Größ" "$license"
expect "a year before" 0 "${valid_line/days_left=0/days_left=365}" \
    verify --today 2029-01-31 "${ansi[@]}" "$own" "Jürgen Größ" "$license"

# Revocation: a list of other serials leaves it valid; its own revokes it.
printf '# revoked\n\n40\n42\n' >"$work/others"
printf '7\n41\n' >"$work/mine"
expect "others revoked" 0 "$valid_line" verify --today 2030-01-31 --revoked "$work/others" \
    "${ansi[@]}" "$own" "Jürgen Größ" "$license"
expect "revoked" 4 "${valid_line/valid/revoked}" verify --today 2030-01-31 \
    --revoked "$work/mine" "${ansi[@]}" "$own" "Jürgen Größ" "$license"
printf '41\nforty-two\n' >"$work/broken"
vc verify --revoked "$work/broken" "${ansi[@]}" "$own" "Jürgen Größ" "$license"
verdict "a revocation list with a line that is no serial is refused: $status, '$err'" \
    "$([[ $status == 2 && $err == *"line 2"* ]]; echo $?)"

# Signed revocation lists: the known answers' lists, whose key is the
# vectors' pair, and a license of theirs for a serial that one lists.
unhex() { printf "$(sed 's/../\\x&/g' <<<"$1")"; }
list_field() { awk -v id="$1" -v f="$2" '$1 == "revocation" && $2 == id && $3 == f {print $4}' \
    "$known"; }
for id in empty two; do
    { unhex "$(list_field $id body)"; printf '# signature %s\n' "$(list_field $id signature)"; } \
        >"$work/signed-$id"
done
vc sign --license --product 9 --serial 17 "$work/vendor.key" "Ada Lovelace"
listed=$out
listed_line="product=9 edition=0 features=none expires=never seats=1 serial=17"
expect "a signed list that lists the serial" 4 "revoked $listed_line" \
    verify --revoked "$work/signed-two" "$public" "Ada Lovelace" "$listed"
expect "a signed list that does not" 0 "valid $listed_line" \
    verify --revoked "$work/signed-empty" "$public" "Ada Lovelace" "$listed"
# What a proxy or a forger could serve instead: each refused (exit 2).
n=0
while read -r bytes; do
    unhex "$bytes" >"$work/tampered-$((++n))"
done < <(list_field two tampered)
sed 's/^# signature 10b/# signature 10c/' "$work/signed-two" >"$work/tampered-digit"
{ cat "$work/signed-two"; printf '99\n'; } >"$work/tampered-after"
sed 's/\(# signature .*\)/\1 /' "$work/signed-two" >"$work/tampered-space"
for list in "$work"/tampered-* "signed by another key:$work/signed-two"; do
    key_public=$public
    if [[ $list == "signed by another key:"* ]]; then key_public=$own list=${list#*:}; fi
    vc verify --revoked "$list" "$key_public" "Ada Lovelace" "$listed"
    verdict "a signed list that does not hold ($(basename "$list"), $key_public) is refused: $status, '$err'" \
        "$([[ $status == 2 && $err == *"signature that does not hold"* && -z $out ]]; echo $?)"
done

# The key moved to another name, or to a name that differs after the
# 79 cooked bytes a plain key counts.
expect "license for another name" 1 invalid verify "$own" "Jurgen Gross" "$license"
long="Grace Brewster Murray Hopper, Rear Admiral, United States Navy, Arlington County, Virginia"
vc sign "${license_options[@]}" "$work/own.key" "$long 1"
expect "a long name's license for a name that differs after 79 bytes" 1 invalid \
    verify "$own" "$long 2" "$out"
vc sign "$work/own.key" "$long 1"
expect "a long name's plain key for that name (what licenses mend)" 0 valid \
    verify "$own" "$long 2" "$out"

# A name with the original's checksum. The checksum of a fixed prefix and
# ten characters 0x30 + v (v 0..15) is affine in the 40 bits of the v: a
# system of 32 linear equations over GF(2) gives the name. The checksums
# of the prefix with no bit and with each bit set come from one batch,
# whose JSON lines give each name's as crc prints it.
suffix_of() {  # the ten characters for 40 bits
    local bits=$1 i text=
    for ((i = 0; i < 10; i++)); do text+=$(printf "\\x$(printf %02x $((0x30 | (bits >> 4 * i & 15))))"); done
    printf %s "$text"
}
vc crc --encoding windows-1252 "Jürgen Größ"
target=$((16#$out))
prefix="Mallory "
{
    echo "$prefix$(suffix_of 0)"
    for ((i = 0; i < 40; i++)); do echo "$prefix$(suffix_of $((1 << i)))"; done
} >"$work/attack_names"
vc sign --json "$work/own.key" - <"$work/attack_names"
mapfile -t checksums < <(sed -n 's/.*"checksum":"\([0-9a-f]\{8\}\)".*/\1/p' <<<"$out")
verdict "the checksums of the attack's 41 names: status $status, ${#checksums[@]} of them, '$err'" \
    "$([[ $status == 0 && ${#checksums[@]} == 41 ]]; echo $?)"
base=$((16#${checksums[0]:-0}))
declare -A basis_row basis_combo  # by leading bit
for ((i = 0; i < 40; i++)); do
    row=$((16#${checksums[i + 1]:-0} ^ base))
    combo=$((1 << i))
    for ((b = 31; b >= 0; b--)); do
        ((row >> b & 1)) || continue
        if [[ -n ${basis_row[$b]:-} ]]; then
            row=$((row ^ basis_row[$b]))
            combo=$((combo ^ basis_combo[$b]))
        else
            basis_row[$b]=$row
            basis_combo[$b]=$combo
            break
        fi
    done
done
want=$((target ^ base))
solution=0
for ((b = 31; b >= 0; b--)); do
    if ((want >> b & 1)) && [[ -n ${basis_row[$b]:-} ]]; then
        want=$((want ^ basis_row[$b]))
        solution=$((solution ^ basis_combo[$b]))
    fi
done
forged="$prefix$(suffix_of "$solution")"
vc crc "$forged"
verdict "the linear system gives a name of the same checksum ('$forged')" \
    "$([[ $want == 0 && $((16#$out)) == "$target" ]]; echo $?)"
expect "the attack against a plain key succeeds" 0 valid verify "$own" "$forged" "$plain"
expect "the attack against a license fails" 1 invalid verify "$own" "$forged" "$license"

# A plain key stays a plain key: valid or invalid and no fields, in JSON
# too; and a license is no plain key of its name.
expect "plain key" 0 valid verify "${ansi[@]}" "$own" "Jürgen Größ" "$plain"
expect "plain key as JSON" 0 '{"status":"valid"}' verify --json \
    "${ansi[@]}" "$own" "Jürgen Größ" "$plain"
expect "plain key for another name" 1 invalid verify "$own" "Ada" "$plain"
expect "license under another key pair" 1 invalid \
    verify "${ansi[@]}" "$public" "Jürgen Größ" "$license"

# Refusals of sign: a license needs a product, and each field its range.
for refused in "--product 65536" "--edition 256" "--features 16" "--features 1,,2" \
    "--seats -1" "--serial 4294967296" "--expires 2149-06-07" "--expires 1970-01-01" \
    "--expires 2030-02-30" "--expires tomorrow"; do
    read -ra words <<<"$refused"
    vc sign --license --product 1 "${words[@]}" "$work/own.key" Ada
    verdict "sign $refused is refused: $status, '$out'" "$([[ $status == 2 && -z $out ]]; echo $?)"
done
vc sign --license "$work/own.key" Ada
verdict "sign --license without --product is refused: $status" "$([[ $status == 2 ]]; echo $?)"
expect "verify --today must be a day" 2 "" verify --today 2030-13-01 "$own" Ada "$plain"

# ---- Bulk: JSON Lines in, one object a line out, each with its key and
# every field; the members override the command line's fields.
cat >"$work/requests" <<'EOF'
{"name":"Ada Lovelace"}
{"name":"Zo\u00eb", "edition":5, "features":[0,15], "expires":"2031-12-31", "seats":9, "serial":7}
{"name":"Charles Babbage","expires":null,"product":12}
EOF
vc sign --license --product 3 --expires 2030-06-30 "$work/own.key" - <"$work/requests"
verdict "bulk sign: $status, '$err'" "$([[ $status == 0 ]]; echo $?)"
mapfile -t issued <<<"$out"
key_of() { sed 's/.*"key":"\([0-9a-f]*\)".*/\1/' <<<"$1"; }
fields_of() { sed 's/.*"key":"[0-9a-f]*",//; s/}$//' <<<"$1"; }
verdict "bulk output names its fields: ${issued[1]}" "$([[ $(fields_of "${issued[1]}") == \
    '"product":3,"edition":5,"features":[0,15],"expires":"2031-12-31","seats":9,"serial":7' ]]; echo $?)"
printf 'Ada Lovelace\t%s\nZoë\t%s\nCharles Babbage\t%s\nAda\t%s\n' "$(key_of "${issued[0]}")" \
    "$(key_of "${issued[1]}")" "$(key_of "${issued[2]}")" "$plain" >"$work/pairs"
vc verify --json --today 2030-07-01 "$own" - <"$work/pairs"
mapfile -t checked <<<"$out"
verdict "bulk verify: status $status, ${#checked[@]} lines" \
    "$([[ $status == 1 && ${#checked[@]} == 4 ]]; echo $?)"
states=(expired valid valid)
days_left=(-1 548 null)
for i in 0 1 2; do
    want="{\"status\":\"${states[i]}\",$(fields_of "${issued[i]}" |
        sed "s/,\"seats\"/,\"days_left\":${days_left[i]},\"seats\"/")}"
    verdict "bulk verify line $((i + 1)) shows what bulk sign issued: ${checked[i]}, want $want" \
        "$([[ ${checked[i]} == "$want" ]]; echo $?)"
done
verdict "bulk verify: a plain key for another name" \
    "$([[ ${checked[3]} == '{"status":"invalid"}' ]]; echo $?)"
printf '{"name":"Ann"}\n{"name":"Bo","colour":"red"}\n{"name":"Cy","features":[16]}\n[1]\n{"name":"Di"}\n' \
    >"$work/mixed"
vc sign --license --product 3 "$work/own.key" - <"$work/mixed"
verdict "bulk sign reports the requests it refuses and issues the rest: $status, '$err'" \
    "$([[ $status == 2 && $(grep -c '"key"' <<<"$out") == 2 && $err == *"line 2"*"line 3"*"line 4"* ]]
    echo $?)"

vc sign --license --product 3 --serial 5 "$work/own.key" - <"$work/requests"
verdict "bulk sign refuses one serial for every license: $status, '$out'" \
    "$([[ $status == 2 && -z $out ]]; echo $?)"

# --serial auto: runs at the same time never share a serial, and later
# runs go on after them.
for run in 1 2 3 4; do
    for ((i = 0; i < 40; i++)); do echo "{\"name\":\"Customer $run-$i\"}"; done >"$work/batch$run"
    timeout 300 "${tool[@]}" sign --license --product 5 "$work/own.key" - <"$work/batch$run" \
        >"$work/serials$run" &
done
wait
vc sign --license --product 5 --json "$work/own.key" Last
cat "$work"/serials[1-4] >"$work/all"
printf '%s\n' "$out" >>"$work/all"
serials=$(sed 's/.*"serial":\([0-9]*\)}.*/\1/' "$work/all" | tr -d '\r')
verdict "161 licenses, 161 serials: $(sort -n <<<"$serials" | uniq -d | head -3)" \
    "$([[ $(sort -nu <<<"$serials" | wc -l) == 161 ]]; echo $?)"
last=$(tail -1 <<<"$serials")
verdict "the last run's serial comes after the others'" \
    "$([[ $last == $(sort -n <<<"$serials" | tail -1) ]]; echo $?)"

# ---- Across implementations: random fields and names, in UTF-8 and in
# windows-1252, issued by the tool and checked by the C helper, and issued
# by the helper and checked by the tool. The helper takes all its requests
# in one run.
if [[ -n $host ]]; then
    letters=(a Z ü ß é Ö € x " " Q - 1 ÿ Ł)
    RANDOM=20
    cases=16
    : >"$work/host_requests"
    for ((case = 0; case < cases; case++)); do
        name=
        for ((i = 0; i <= RANDOM % 12; i++)); do name+=${letters[RANDOM % ${#letters[@]}]}; done
        name="N${name}"
        encoding=utf-8
        if ((case % 2)) && ! [[ $name == *Ł* ]]; then encoding=windows-1252; fi
        name_hex=$(printf %s "$name" | iconv -f UTF-8 -t "$encoding" | od -An -tx1 | tr -d ' \n')
        product=$((RANDOM * 2 % 65536)) edition=$((RANDOM % 256)) seats=$((RANDOM % 65536))
        features=$(((RANDOM << 1 ^ RANDOM) & 65535))
        serial=$(((RANDOM << 17 ^ RANDOM << 2 ^ RANDOM) & 4294967295))
        expiry=$((case % 4 == 0 ? 0 : 1 + (RANDOM << 1 ^ RANDOM) % 65535))
        today=$((expiry == 0 ? 20000 : expiry - 1 + case % 3))
        list=
        for ((bit = 0; bit < 16; bit++)); do
            ((features >> bit & 1)) && list+=${list:+,}$bit
        done
        if ((expiry == 0)); then
            expires=never
            day_part=
        else
            expires=$(date -u -d "1970-01-01 +$expiry days" +%F)
            day_part=" days_left=$((expiry - today))"
        fi
        state=valid
        ((expiry != 0 && today > expiry)) && state=expired
        vc sign --license --allow-expired --encoding "$encoding" --product $product --edition $edition \
            --features "${list:-none}" --expires "$expires" --seats $seats --serial $serial \
            "$work/own.key" "$name"
        one_time=$(printf '%04x' $RANDOM $RANDOM $RANDOM $RANDOM $RANDOM $RANDOM $RANDOM $RANDOM)
        printf 'check %s %s %s %s\nissue %s %s %s %s %s %s %s %s %s\n' "$own" "$name_hex" "$out" $today \
            "$private" "$one_time" "$name_hex" $product $edition $features $expiry $seats $serial \
            >>"$work/host_requests"
        case_name[case]=$name case_encoding[case]=$encoding
        case_today[case]=$(date -u -d "1970-01-01 +$today days" +%F)
        by_helper[case]="$state $product $edition $features $expiry $seats $serial"
        by_tool[case]="$state product=$product edition=$edition features=${list:-none} expires=$expires$day_part seats=$seats serial=$serial"
    done
    mapfile -t answers < <(timeout 120 "${emulator[@]}" "$host" - <"$work/host_requests" | tr -d '\r')
    for ((case = 0; case < cases; case++)); do
        name=${case_name[case]} encoding=${case_encoding[case]}
        out=${answers[2 * case]:-}
        verdict "the tool's license for '$name' ($encoding) by the helper: '$out'" \
            "$([[ $out == "${by_helper[case]}" ]]; echo $?)"
        state=${by_helper[case]%% *}
        expect "the helper's license for '$name' ($encoding) by the tool" "${exit_status[$state]}" \
            "${by_tool[case]}" \
            verify --encoding "$encoding" --today "${case_today[case]}" "$public" "$name" "${answers[2 * case + 1]:-}"
    done
fi

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
