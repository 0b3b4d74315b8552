#!/bin/sh
# A unit compiled for instructions not every processor has must define no
# code but its own entry points: any inline function it emitted could be
# the copy the linker keeps for every other caller. Data (constants, the
# tables of function pointers, MinGW's .refptr stubs) cannot run, and is
# not counted; nor are the 32-bit x86 compiler's __x86.get_pc_thunk.*
# helpers, a few instructions each that read the address they are called
# from, which every unit built as position-independent code carries.
# Usage: isa_unit_code.sh NM ARCHIVE MEMBER [FUNCTION...]
#   MEMBER is the object's file name in the archive without .o or .obj;
#   each FUNCTION is the start of one expected demangled name.
set -eu
nm=$1
archive=$2
member=$3
shift 3
code=$("$nm" -g --defined-only -C "$archive" | awk -v member="$member" '
    /:$/ { current = $0; next }
    current ~ ("^" member "\\.cpp\\.o(bj)?:$") && NF && $2 ~ /^[TtWwi]$/ &&
        $3 !~ /^__x86\.get_pc_thunk\./ {
        sub(/^[0-9a-fA-F]* *[A-Za-z] /, ""); print }')
echo "$member defines code: ${code:-none}"
[ "$(printf '%s' "$code" | grep -c .)" -eq $# ] || exit 1
for expected in "$@"; do
    printf '%s\n' "$code" | grep -qF -- "$expected" || exit 1
done
