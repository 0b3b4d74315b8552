#!/usr/bin/env bash
# The wheels as a Python developer gets them: the Linux x86-64 wheel
# installed with `pip install --no-index` into a fresh virtual environment,
# the binding's tests run against it from a folder outside the repository,
# and a key that the vorncrypt program issued checked through it; each
# Windows wheel holds the module and the DLL of its processor.
#
# wheel_test.sh PACKAGES BINDINGS TOOL VERSION
# BINDINGS is the repository's bindings/ (the tests and their answers), TOOL
# a vorncrypt program.
set -u
packages=$(cd "$1" && pwd) bindings=$(cd "$2" && pwd) tool=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$here/../shell/checks.sh"
cd "$work" || exit 1
unset VORNCRYPT_LIBRARY PYTHONPATH
export PYTHONDONTWRITEBYTECODE=1

# Debian's python3, with its pytest seen from the environment.
venv=$work/venv
check "make a virtual environment" /usr/bin/python3 -m venv --system-site-packages "$venv"
python=$venv/bin/python
check "pip install --no-index the Linux wheel" "$python" -m pip install -q --no-index \
    "$packages/vorncrypt-$version-py3-none-linux_x86_64.whl"
package_folder=$("$python" -c 'import vorncrypt, pathlib; print(pathlib.Path(vorncrypt.__file__).parent)')
check "vorncrypt is imported from the environment" test "${package_folder#"$venv"/}" != "$package_folder"
check "the module loads the library inside its package" test \
    "$("$python" -c 'import vorncrypt; print(vorncrypt._default_path())')" = "$package_folder/libVornCrypt.so.1"
# Even with another library named, the package's own comes first.
mkdir other
cp "$package_folder/libVornCrypt.so.1" other/
check "the library inside the package comes before VORNCRYPT_LIBRARY's" test \
    "$(VORNCRYPT_LIBRARY=$work/other "$python" -c 'import vorncrypt; print(vorncrypt._default_path())')" \
    = "$package_folder/libVornCrypt.so.1"
check "pip gives the project's version" \
    test "$("$python" -m pip show vorncrypt | sed -n 's/^Version: //p')" = "$version"

# The tests beside a copy of the installed module, as they lie in the
# repository; imported after the environment's packages, so that the
# module under test is the installed one.
mkdir -p tests/python
cp "$bindings/known_answers.txt" tests/
cp "$bindings/python/test_vorncrypt.py" tests/python/
cp "$package_folder/__init__.py" tests/python/vorncrypt.py
check "the binding's tests pass against the wheel" env VORNCRYPT_TOOL="$tool" \
    "$python" -m pytest -q -p no:cacheprovider --import-mode=append tests/python

check "vorncrypt keygen" "$tool" keygen --no-passphrase vendor.key
public=$("$tool" pubkey vendor.key)
issued=$("$tool" sign vendor.key "Ada Lovelace")
check "the wheel checks a key that vorncrypt sign issued, and refuses another name" \
    test "$("$python" -c 'import sys, vorncrypt
library = vorncrypt.Library()
q = int(sys.argv[1], 16)
print(library.check_key(q, "Ada Lovelace", sys.argv[2]), library.check_key(q, "Ada Lovelac", sys.argv[2]))' \
        "$public" "$issued")" = "True False"

# A PE file's machine: 0x14c for 32-bit x86, 0x8664 for x86-64.
windows_wheel_holds() {  # windows_wheel_holds PLATFORM MACHINE
    /usr/bin/python3 - "$packages/vorncrypt-$version-py3-none-$1.whl" "$2" <<'PYTHON'
import struct, sys, zipfile
wheel = zipfile.ZipFile(sys.argv[1])
assert "vorncrypt/__init__.py" in wheel.namelist(), wheel.namelist()
dll = wheel.read("vorncrypt/VornCrypt.dll")
offset = struct.unpack_from("<I", dll, 0x3C)[0]
assert dll[offset:offset + 4] == b"PE\0\0"
machine = struct.unpack_from("<H", dll, offset + 4)[0]
assert machine == int(sys.argv[2], 16), hex(machine)
PYTHON
}
check "the win32 wheel holds the module and the 32-bit DLL" windows_wheel_holds win32 14c
check "the win_amd64 wheel holds the module and the 64-bit DLL" windows_wheel_holds win_amd64 8664

finish_checks
