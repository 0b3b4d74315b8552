#!/usr/bin/env bash
# The NuGet package as a C# developer gets it: installed with `nuget
# install` from a local folder feed, a program compiled with mcs against
# the installed assembly, run under mono with the native library from the
# package's runtimes/linux-x64/native, checking a key that the vorncrypt
# program issued. Each Windows runtime holds the DLL of its processor.
#
# nuget_test.sh PACKAGES TOOL VERSION
set -u
packages=$(cd "$1" && pwd) tool=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$here/../shell/checks.sh"
cd "$work" || exit 1
# nuget keeps its settings and caches under HOME.
export HOME=$work/home

check "nuget install from the folder feed" nuget install VornCrypt -Version "$version" \
    -Source "$packages" -OutputDirectory installed -NonInteractive
package=installed/VornCrypt.$version
assembly=$package/lib/netstandard2.0/VornCrypt.Net.dll
native=$package/runtimes/linux-x64/native

# A PE file's machine, from its header: i386 or x86-64.
pe_machine() {  # pe_machine FILE WANTED
    objdump -f "$1" | grep -q "architecture: $2"
}
check "runtimes/win-x86 holds the 32-bit DLL" pe_machine "$package/runtimes/win-x86/native/VornCrypt.dll" 'i386,'
check "runtimes/win-x64 holds the 64-bit DLL" pe_machine "$package/runtimes/win-x64/native/VornCrypt.dll" 'i386:x86-64'
check "runtimes/linux-x64 holds libVornCrypt.so for x86-64" \
    grep -q 'ELF64.*x86-64\|Machine:.*X86-64' <(readelf -h "$native/libVornCrypt.so")

# The assembly travels with the program, as a build copies it.
mkdir consumer
check "compile a program against the installed assembly" \
    mcs -warnaserror -r:"$assembly" -out:consumer/CheckKey.exe "$here/CheckKey.cs"
cp "$assembly" consumer/

check "vorncrypt keygen" "$tool" keygen --no-passphrase vendor.key
public=$("$tool" pubkey vendor.key)
issued=$("$tool" sign vendor.key "Ada Lovelace")
says() {  # says OUTPUT NAME: the program's verdict on the issued key for NAME
    local output
    output=$(LD_LIBRARY_PATH=$native mono consumer/CheckKey.exe "$public" "$2" "$issued" 2>&1)
    [[ $output == "$1" ]] || { echo "output: $output"; return 1; }
}
check "the program checks a key that vorncrypt sign issued" says valid "Ada Lovelace"
check "the program refuses the key for another name" says invalid "Ada Lovelac"
check "without the package's native folder the library is not found" \
    grep -q DllNotFoundException <(mono consumer/CheckKey.exe "$public" "Ada Lovelace" "$issued" 2>&1)

finish_checks
