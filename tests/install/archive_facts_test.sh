#!/usr/bin/env bash
# The sizes and places the documentation states are true: each row of the
# facts table (archive_facts.txt) for this system names a file in the
# archive cpack makes, or in the build tree, with its size within the
# tolerance; a row naming a documentation file finds its figure there.
# Prints every figure measured, in the table's form.
#
# archive_facts_test.sh SOURCE_DIR BUILD_DIR SYSTEM FACTS
# SYSTEM is linux, win32 or win64.
set -u
source_dir=$1 build=$2 system=$3 facts=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$here/../shell/checks.sh"

check "cpack" cpack --config "$build/CPackConfig.cmake" -B "$work/package"
mkdir -p "$work/unpacked"
archive=$(find "$work/package" -maxdepth 1 -name 'VornCrypt-*' \( -name '*.zip' -o -name '*.tar.gz' \))
(cd "$work/unpacked" && cmake -E tar xf "$archive")

within() {  # within BYTES KB TOLERANCE: BYTES lies within KB ± TOLERANCE %
    (($1 * 100 >= $2 * 1000 * (100 - $3) && $1 * 100 <= $2 * 1000 * (100 + $3)))
}

states() {  # states DOCUMENT TEXT: the document holds the text
    grep -qF -- "$2" "$source_dir/$1" || {
        echo "$1 does not say '$2'"
        return 1
    }
}

rows=0
while read -r row_system where path size tolerance stated_in; do
    [[ -z $row_system || $row_system == '#'* || $row_system != "$system" ]] && continue
    rows=$((rows + 1))
    case $where in
        archive) file=$(echo "$work"/unpacked/*/"$path") ;;
        build) file=$build/$path ;;
        *) check "a row of $facts names archive or build, not $where" false; continue ;;
    esac
    if [[ $size == - ]]; then
        check "the $where holds $path" test -e "$file"
        figure=$path
    else
        bytes=$(stat -L -c %s "$file" 2>/dev/null || echo 0)
        echo "    $system $where $path: $((bytes / 1000)) KB, stated $size KB ± $tolerance %"
        check "the $where's $path is about $size KB" within "$bytes" "$size" "$tolerance"
        figure="$size KB"
    fi
    [[ $stated_in == - ]] || check "$stated_in states $figure" states "$stated_in" "$figure"
done <"$facts"
check "$facts has rows for $system" test "$rows" -gt 0

finish_checks
