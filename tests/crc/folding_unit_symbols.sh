#!/bin/sh
# The folding unit is compiled for instructions not every processor has, so
# it must define no symbol but its entry point: any inline function it
# emitted could be the copy the linker keeps for every other caller.
# Usage: folding_unit_symbols.sh NM ARCHIVE
set -eu
nm=$1
archive=$2
symbols=$("$nm" -g --defined-only -C "$archive" | awk '
    /:$/ { member = $0; next }
    member ~ /^folding\.cpp\.o(bj)?:$/ && NF { sub(/^[0-9a-fA-F]* *[A-Za-z] /, ""); print }')
expected='vorncrypt::CrcByFolding('
echo "folding unit defines: ${symbols:-nothing}"
case $symbols in
    "$expected"*) ;;
    *) exit 1 ;;
esac
[ "$(printf '%s\n' "$symbols" | wc -l)" -eq 1 ]
