#!/usr/bin/env bash
# What a vendor gets: installs the build into a fresh prefix and packs it
# with cpack, checks that both hold exactly the files a vendor ships
# (libraries and the program stripped of debug sections), then builds the
# key-checking example against the installed tree three ways (CMake
# package, pkg-config through CMake, pkg-config on a plain compiler command
# line) and runs it, checks which versions the CMake package accepts, and
# runs the vorncrypt program and, on Linux, each binding from the tree.
#
# install_test.sh BUILD_DIR SYSTEM VERSION BUILD_TYPE CC OBJDUMP EMULATOR
#                 TOOLCHAIN_FILE C_FLAGS LINKER_FLAGS CHECKS
# SYSTEM is linux or windows; EMULATOR and TOOLCHAIN_FILE are empty on Linux.
# CHECKS names those of the checks that need more than CMake and the
# compiler which this build can run: pkg-config, python, csharp, pascal.
set -u
build=$1 system=$2 version=$3 build_type=$4 cc=$5 objdump=$6 emulator=$7
toolchain=$8 c_flags=$9 linker_flags=${10} checks=" ${11} "
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$here/../shell/checks.sh"

package_files=(include/vorncrypt.h
    lib/cmake/VornCrypt/VornCryptConfig.cmake
    lib/cmake/VornCrypt/VornCryptConfigVersion.cmake
    lib/cmake/VornCrypt/VornCryptTargets.cmake
    "lib/cmake/VornCrypt/VornCryptTargets-${build_type,,}.cmake"
    lib/pkgconfig/vorncrypt.pc
    share/doc/VornCrypt/CHANGELOG.md share/doc/VornCrypt/LICENSE share/doc/VornCrypt/README.md
    share/doc/VornCrypt/docs/bindings.md share/doc/VornCrypt/docs/building.md
    share/doc/VornCrypt/docs/engine.md share/doc/VornCrypt/docs/licenses.md
    share/doc/VornCrypt/docs/performance.md
    share/doc/VornCrypt/docs/reference.md share/doc/VornCrypt/docs/security.md
    share/doc/VornCrypt/docs/server.md
    share/doc/VornCrypt/docs/tool.md
    share/vorncrypt/python/vorncrypt.py share/vorncrypt/csharp/VornCrypt.cs
    share/vorncrypt/csharp/VornCryptOnline.cs share/vorncrypt/pascal/VornCrypt.pas share/vorncrypt/c/vorncrypt_license.c
    share/vorncrypt/c/vorncrypt_license.h)
if [[ $system == windows ]]; then
    program=check_key.exe
    tool=bin/vorncrypt.exe
    libraries=(bin/VornCrypt.dll "$tool")
    package_files+=(bin/VornCrypt.dll lib/VornCrypt.def lib/VornCrypt.lib lib/libVornCrypt.dll.a
        "$tool")
else
    program=check_key
    tool=bin/vorncrypt
    libraries=("lib/libVornCrypt.so.$version" "$tool")
    package_files+=("lib/libVornCrypt.so.$version" lib/libVornCrypt.so.1 lib/libVornCrypt.so
        "$tool")
    # The key server, where this build had its libraries.
    if [[ -e $build/bin/vorncrypt-server ]]; then
        libraries+=(bin/vorncrypt-server)
        package_files+=(bin/vorncrypt-server)
    fi
fi
printf '%s\n' "${package_files[@]}" | sort >"$work/expected"

same_files() {  # same_files LISTING: the listing names exactly the expected files
    diff -u "$work/expected" "$1"
}

no_debug_sections() {  # no_debug_sections FILE
    ! "$objdump" -h "$1" | grep -F .debug
}

# The installed tree.
prefix=$work/prefix
check "cmake --install" cmake --install "$build" --prefix "$prefix" --strip
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/installed"
check "the installed tree holds exactly the shipped files" same_files "$work/installed"
for library in "${libraries[@]}"; do
    check "$library has no debug sections" no_debug_sections "$prefix/$library"
done
if [[ $system == linux ]]; then
    check "libVornCrypt.so.1 is the SONAME" \
        grep -q 'SONAME.*\[libVornCrypt.so.1\]' <(readelf -d "$prefix/lib/libVornCrypt.so.$version")
    check "libVornCrypt.so links to libVornCrypt.so.1" \
        test "$(readlink "$prefix/lib/libVornCrypt.so")" = libVornCrypt.so.1
fi

# The archive cpack makes holds the same files under one top folder.
check "cpack" cpack --config "$build/CPackConfig.cmake" -B "$work/package"
archive=$(find "$work/package" -maxdepth 1 -name "VornCrypt-$version-*" \( -name '*.zip' -o -name '*.tar.gz' \))
(cd "$work" && cmake -E tar tf "$archive" | grep -v '/$' | sed 's|^[^/]*/||' | sort) >"$work/packed"
check "the archive holds exactly the shipped files" same_files "$work/packed"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$archive")
for library in "${libraries[@]}"; do
    check "the archive's $library has no debug sections" no_debug_sections "$work"/unpacked/*/"$library"
done

# Cross-compiling, the installed tree joins the toolchain's root path, as
# the MinGW system folder is; natively CMAKE_PREFIX_PATH finds it.
configure_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS=$c_flags"
    "-DCMAKE_EXE_LINKER_FLAGS=$linker_flags")
if [[ -n $toolchain ]]; then
    printf 'include(%s)\nlist(APPEND CMAKE_FIND_ROOT_PATH %s)\n' "$toolchain" "$prefix" \
        >"$work/toolchain.cmake"
    configure_options+=("-DCMAKE_TOOLCHAIN_FILE=$work/toolchain.cmake")
    # Only the target's .pc files, none of the build machine's.
    export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
else
    export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
fi

cmake_consumer() {  # cmake_consumer FOLDER OPTIONS...
    local folder=$1
    shift
    cmake -S "$here/check_key" -B "$folder" "${configure_options[@]}" "-DCMAKE_PREFIX_PATH=$prefix" \
        "$@" && cmake --build "$folder"
}

plain_consumer() {  # plain_consumer FOLDER: the compiler and pkg-config's flags alone
    mkdir -p "$1"
    local rpath=()
    [[ $system == linux ]] && rpath=("-Wl,-rpath,$(pkg-config --variable=libdir vorncrypt)")
    # shellcheck disable=SC2046,SC2086
    "$cc" $c_flags "$here/check_key/check_key.c" -o "$1/$program" $linker_flags \
        $(pkg-config --cflags --libs vorncrypt) "${rpath[@]}"
}

run_consumer() {  # run_consumer FOLDER WANTED_STATUS WANTED_OUTPUT NAME KEY
    local status output
    output=$(cd "$1" && $emulator "./$program" "$4" "$5" 2>&1)
    status=$?
    [[ $status == "$2" && $output == "$3"* ]] || {
        echo "status $status, output: $output"
        return 1
    }
}

# Issued by the vendor whose public key the example carries, for the name
# "Ada Lovelace".
key=0f23a3a7ac09fc232405b6c1622a4108b1219fb2c646d1c4a03c2b7ff60aa20fd8504049602b5f54d0ab6b3f6fe7682c60ac105ae0fe2d2312d917950e26
# One digit of s changed.
tampered=${key:0:40}d${key:41}
# The same pair with both numbers in 16 words, 132 digits, as keys are
# issued now; and that form as a user types it.
long_key=10${key:2:60}000010${key:64:60}0000
grouped=$(sed 's/....../&-/g; s/-$//' <<<"$long_key")
spaced=$(sed 's/......../& /g' <<<"${long_key^^}")
cases=(  # status output name key, \n a line break in the key
    "0|valid|Ada Lovelace|$key"
    "0|valid|ADA LOVELACE|$key"
    "0|valid| ada  lovelace |$key"
    "1|invalid|Ada Lovelac|$key"
    "1|invalid|Ada Lovelace|$tampered"
    "1|invalid|Ada Lovelace|0f23"
    "0|valid|Ada Lovelace|$long_key"
    "0|valid|Ada Lovelace|$grouped"
    "0|valid|Ada Lovelace|$spaced"
    "0|valid|Ada Lovelace|${long_key:0:66}\n${long_key:66}\n"
    "1|invalid|Ada Lovelac|$grouped"
)

ways=(package)
[[ $checks == *" pkg-config "* ]] && ways+=(pkg-config plain)
for way in "${ways[@]}"; do
    folder=$work/consumer-$way
    case $way in
        package) check "configure and build the example with find_package" cmake_consumer "$folder" ;;
        pkg-config)
            check "configure and build the example with pkg_check_modules" \
                cmake_consumer "$folder" -DVORNCRYPT_BY_PKG_CONFIG=ON
            ;;
        plain) check "build the example with pkg-config's flags" plain_consumer "$folder" ;;
    esac
    [[ -e $folder/$program ]] || continue
    if [[ $system == windows ]]; then
        # The DLL travels with the program, as a vendor installs it.
        cp "$prefix/bin/VornCrypt.dll" "$folder/"
    else
        check "the example ($way) needs libVornCrypt.so.1" \
            grep -q 'NEEDED.*\[libVornCrypt.so.1\]' <(readelf -d "$folder/check_key")
    fi
    for entry in "${cases[@]}"; do
        IFS='|' read -r status output name key_text <<<"$entry"
        key_text=${key_text//\\n/$'\n'}
        check "the example ($way) says $output for '$name' and ${key_text:0:8}..." \
            run_consumer "$folder" "$status" "$output" "$name" "$key_text"
    done
done

# The CMake package accepts any request of the same major version up to
# its own, and no other. Each request configures the same folder again,
# which finds the compiler once.
find_version() {  # find_version REQUEST WANTED: WANTED is found or refused
    local folder=$work/find-version outcome=refused
    cmake -S "$here/find_version" -B "$folder" "${configure_options[@]}" \
        "-DCMAKE_PREFIX_PATH=$prefix" "-DVORNCRYPT_REQUEST=$1" >"$folder-$1.log" 2>&1 && outcome=found
    [[ $outcome == "$2" ]] || { cat "$folder-$1.log"; return 1; }
}
major=${version%%.*} minor=${version#*.}
minor=${minor%%.*}
for entry in "$major.0 found" "$major.$minor found" "$version found" "$major found" \
    "$major.$((minor + 1)) refused" "$((major + 1)).0 refused" "$((major - 1)).9 refused"; do
    read -r request outcome <<<"$entry"
    check "find_package(VornCrypt $request) is $outcome" find_version "$request" "$outcome"
done

# The vorncrypt program from the tree: a key it issues checks, in the tool
# and in each binding. On Linux it finds the tree's library by itself.
tool_run() {  # tool_run ARGUMENTS...
    (cd "$prefix" && $emulator "./$tool" "$@")
}
key_file=$work/vendor.key
public=$(tool_run keygen --no-passphrase "$key_file" | tr -d '\r')
check "the installed vorncrypt makes a key" test -n "$public"
issued=$(tool_run sign "$key_file" "Ada Lovelace" | tr -d '\r')
check "the installed vorncrypt signs" test -n "$issued"
check "the installed vorncrypt checks what it signed" \
    grep -qx valid <(tool_run verify "$public" "Ada Lovelace" "$issued" | tr -d '\r')
check "the installed vorncrypt refuses another name" \
    grep -qx invalid <(tool_run verify "$public" "Ada Lovelace!" "$issued" | tr -d '\r')

# Each binding from the tree, in the builds that can load the library into
# its runtime (tests/install/CMakeLists.txt says which), used by the
# commands docs/bindings.md gives, with PREFIX the tree.
grouped=$(echo "$issued" | sed 's/..../&-/g')
if [[ $checks == *" python "* ]]; then
    mkdir -p "$work/python"
    cat >"$work/python/app.py" <<'PYTHON'
import sys, vorncrypt
library = vorncrypt.Library()
assert str(vorncrypt._default_path()).startswith(sys.argv[4]), vorncrypt._default_path()
print("valid" if library.check_key(sys.argv[1], sys.argv[2], sys.argv[3]) else "invalid")
PYTHON
    # With no hint where the library is: the module finds the tree's own.
    # Without byte code written, the tree stays as it was installed.
    check_key_in_python() {  # check_key_in_python NAME KEY, prints the verdict
        (cd "$work/python" && env -u VORNCRYPT_LIBRARY PYTHONDONTWRITEBYTECODE=1 \
            PYTHONPATH="$prefix/share/vorncrypt/python" python3 app.py "$public" "$1" "$2" \
            "$prefix/lib/")
    }
    check "the installed Python module checks a typed key" \
        grep -qx valid <(check_key_in_python "Ada Lovelace" "$grouped"$'\n')
    check "the installed Python module refuses another name" \
        grep -qx invalid <(check_key_in_python "Ada Lovelace!" "$issued")
fi

if [[ $checks == *" csharp "* ]]; then
    mkdir -p "$work/csharp"
    cat >"$work/csharp/app.cs" <<'CSHARP'
static class Check {
    static int Main(string[] arguments) {
        bool valid = VornCrypt.Keys.Check(arguments[0], arguments[1], arguments[2]);
        System.Console.WriteLine(valid ? "valid" : "invalid");
        return valid ? 0 : 1;
    }
}
CSHARP
    check "the installed C# file compiles with mcs" \
        bash -c 'cd "$1" && mcs -out:app.exe "$2/share/vorncrypt/csharp/VornCrypt.cs" app.cs' \
        - "$work/csharp" "$prefix"
    check "the installed C# files, online activation too, compile with mcs" \
        bash -c 'cd "$1" && mcs -r:System.Net.Http -r:System.Runtime.Serialization -out:online.exe \
            "$2/share/vorncrypt/csharp/VornCrypt.cs" "$2/share/vorncrypt/csharp/VornCryptOnline.cs" app.cs' \
        - "$work/csharp" "$prefix"
    # mono looks for libVornCrypt.so on the loader's path alone.
    check "the installed C# file checks a key under mono" \
        grep -qx valid <(cd "$work/csharp" && LD_LIBRARY_PATH=$prefix/lib mono app.exe "$public" \
            "Ada Lovelace" "$grouped")
fi

if [[ $checks == *" pascal "* ]]; then
    mkdir -p "$work/pascal"
    cat >"$work/pascal/app.pas" <<'PASCAL'
program app;
{$MODE DELPHI}
uses VornCrypt;
begin
  if VornCrypt_Init <> 0 then
    Halt(2);
  if CheckKey(ParamStr(1), UTF8String(ParamStr(2)), ParamStr(3)) then
    WriteLn('valid')
  else
    WriteLn('invalid');
end.
PASCAL
    check "the installed Pascal unit compiles with fpc" \
        bash -c 'cd "$1" && mkdir -p units &&
            fpc -Fu"$2/share/vorncrypt/pascal" -Fl"$2/lib" -FUunits app.pas' - "$work/pascal" "$prefix"
    check "the installed Pascal unit checks a key" \
        grep -qx valid <(cd "$work/pascal" && LD_LIBRARY_PATH=$prefix/lib ./app "$public" \
            "Ada Lovelace" "$grouped")
fi
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/after_bindings"
check "using the bindings writes nothing into the tree" same_files "$work/after_bindings"

finish_checks
