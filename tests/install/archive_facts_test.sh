#!/usr/bin/env bash
# The places the documentation states are true: each row of the facts
# table (archive_facts.txt) for this system names a file that the archive
# cpack makes holds, and a documentation file that names it.
#
# archive_facts_test.sh SOURCE_DIR BUILD_DIR SYSTEMS FACTS
# SYSTEMS are the rows' systems this build has, joined by commas: linux,
# win32 or win64, and linux-server where the key server is built.
set -u
source_dir=$1 build=$2 systems=,$3, facts=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$here/../shell/checks.sh"

check "cpack" cpack --config "$build/CPackConfig.cmake" -B "$work/package"
mkdir -p "$work/unpacked"
archive=$(find "$work/package" -maxdepth 1 -name 'VornCrypt-*' \( -name '*.zip' -o -name '*.tar.gz' \))
(cd "$work/unpacked" && cmake -E tar xf "$archive")

states() {  # states DOCUMENT TEXT: the document holds the text
    grep -qF -- "$2" "$source_dir/$1" || {
        echo "$1 does not say '$2'"
        return 1
    }
}

rows=0
while read -r row_system path stated_in; do
    [[ -z $row_system || $row_system == '#'* || $systems != *",$row_system,"* ]] && continue
    rows=$((rows + 1))
    check "the archive holds $path" test -e "$(echo "$work"/unpacked/*/"$path")"
    check "$stated_in names $path" states "$stated_in" "$path"
done <"$facts"
check "$facts has rows for ${systems//,/ }" test "$rows" -gt 0

finish_checks
