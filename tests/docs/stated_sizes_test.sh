#!/usr/bin/env bash
# The sizes the building guide states for one build's library, held to the
# file in the build tree and to the one a stripped install ships, within a
# tenth either way.
#
# stated_sizes_test.sh GUIDE BUILD_NAME BUILD_DIR FILE
# BUILD_NAME is the first cell of the guide's row, such as "32-bit Windows".
set -u
guide=$1 build_name=$2 build=$3 file=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$(dirname "$0")/../shell/checks.sh"

rows=$(grep -F "| $build_name | \`$file\` |" "$guide")
if [[ -z $rows || $(wc -l <<<"$rows") != 1 ]]; then
    echo "$guide has no single size row for $build_name and $file"
    exit 1
fi
IFS='|' read -r _ _ _ tree_cell shipped_cell _ <<<"$rows"

kilobytes() {  # kilobytes CELL: N of "about N KB", or nothing
    sed -n 's/^ *about \([0-9][0-9]*\) KB *$/\1/p' <<<"$1"
}

about() {  # about CELL FILE: the file's size is the cell's figure, within a tenth
    local stated size
    stated=$(kilobytes "$1")
    [[ -n $stated ]] || { echo "'$1' is no size of the form 'about N KB'"; return 1; }
    size=$(stat -L -c %s "$2") || return 1
    ((size * 10 >= stated * 9000 && size * 10 <= stated * 11000)) || {
        echo "$2 is $size bytes, stated as about $stated KB"
        return 1
    }
}

check "the build tree's $file is$tree_cell" about "$tree_cell" "$build/bin/$file"
cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null
shipped=$(find "$work/prefix" -name "$file" -type f)
check "the shipped $file is$shipped_cell" about "$shipped_cell" "$shipped"
finish_checks
