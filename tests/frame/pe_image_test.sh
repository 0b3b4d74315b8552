#!/usr/bin/env bash
# The built DLL and its import libraries as binutils reads them, a reader
# independent of the host tests' own: the image is PE32 or PE32+ as built,
# exports exactly the module-definition file's names at its ordinals,
# imports only KERNEL32.dll and msvcrt.dll, and both import libraries (MinGW's
# and MSVC's) offer every name and nothing else.
#
# pe_image_test.sh OBJDUMP NM BIN_DIR DEF_FILE MAGIC SYMBOL_PREFIX
# MAGIC is 010b (PE32) or 020b (PE32+); SYMBOL_PREFIX is the C names'
# prefix in object files (_ on 32-bit x86, empty on x86-64).
set -u
objdump=$1 nm=$2 bin=$3 def=$4 magic=$5 prefix=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$(dirname "$0")/../shell/checks.sh"

"$objdump" -p "$bin/VornCrypt.dll" >"$work/headers"
sed -n 's/^[ \t]*\([A-Za-z_0-9]*\) @\([0-9]*\).*/\1 @\2/p' "$def" | sort >"$work/def_exports"
sed -n 's/^[ \t]*\([A-Za-z_0-9]*\) @.*/__imp_'"$prefix"'\1/p' "$def" | sort >"$work/def_imports"

check "the optional header's magic is $magic" grep -Eq "^Magic[[:space:]]+$magic" "$work/headers"

# [   0] Name lines after the ordinal base; the ordinal is the index plus it.
base=$(sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\).*/\1/p' "$work/headers")
sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[ \t]*\[ *\([0-9]*\)\] \(.*\)/\1 \2/p' \
    "$work/headers" | while read -r index name; do
    echo "$name @$((index + base))"
done | sort >"$work/exports"
check "the DLL exports exactly the .def's names at its ordinals" \
    diff -u "$work/def_exports" "$work/exports"

sed -n 's/^[ \t]*DLL Name: //p' "$work/headers" | sort >"$work/imports"
check "the DLL imports only KERNEL32.dll and msvcrt.dll" \
    diff -u <(printf '%s\n' KERNEL32.dll msvcrt.dll) "$work/imports"

for library in libVornCrypt.dll.a VornCrypt.lib; do
    "$nm" "$bin/$library" | sed -n 's/^[0-9a-f]* I \(__imp_.*\)/\1/p' | sort >"$work/$library"
    check "$library imports exactly the .def's names" \
        diff -u "$work/def_imports" "$work/$library"
done

finish_checks
