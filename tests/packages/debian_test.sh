#!/usr/bin/env bash
# The Debian packages as a user gets them: `apt-get install ./*.deb` in a
# fresh minimal Debian 12, then the key-checking example built through
# pkg-config on a plain compiler command line and through find_package,
# the vorncrypt program issuing and checking a key, and the system's
# python3 importing vorncrypt with no environment at all and checking that
# key. Runs as root (chroot). The base system, debootstrap's minbase with a
# compiler, pkg-config and CMake, is made once and kept in CACHE; each run
# works on a copy of it.
#
# debian_test.sh PACKAGES CACHE EXAMPLE VERSION
# PACKAGES holds the .deb files, EXAMPLE is tests/install/check_key.
set -u
packages=$1 cache=$2 example=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$here/../shell/checks.sh"

# Debian's mirror as this machine's apt has it: the first source of
# bookworm, from a deb822 .sources file or a one-line sources.list.
debian_mirror() {
    local mirror
    mirror=$(awk -v RS= '/(^|\n)Suites:[^\n]*bookworm( |\n|$)/ && match($0, /URIs: *[^ \n]+/) {
            print substr($0, RSTART + 5, RLENGTH - 5); exit }' /etc/apt/sources.list.d/*.sources \
        2>/dev/null)
    [[ -n $mirror ]] ||
        mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list \
            2>/dev/null)
    echo "${mirror// /}"
}

base=$cache/bookworm-minbase
if [[ ! -e $base/.complete ]]; then
    mirror=$(debian_mirror)
    [[ -n $mirror ]] || { echo "no bookworm source in /etc/apt" >&2; exit 1; }
    rm -rf "$base"
    mkdir -p "$cache"
    debootstrap --variant=minbase bookworm "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        { tail -20 "$cache/debootstrap.log"; exit 1; }
    # A network that inspects TLS has its own authority, which apt inside
    # needs for an https mirror.
    cp /etc/ssl/certs/ca-certificates.crt "$base/etc/ssl/certs/" 2>/dev/null || true
    chroot "$base" sh -c 'apt-get -qq update && DEBIAN_FRONTEND=noninteractive \
        apt-get -qq install -y --no-install-recommends gcc libc6-dev pkg-config cmake make' \
        >"$cache/base.log" 2>&1 || { tail -20 "$cache/base.log"; exit 1; }
    touch "$base/.complete"
fi
root=$work/root
cp -a "$base" "$root"
mkdir "$root/tmp/debs"
cp "$packages"/*.deb "$root/tmp/debs/"
cp -r "$example" "$root/tmp/check_key"

inside() {  # inside COMMAND: runs the shell command in the system, with no environment
    chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME=/root sh -c "$1"
}

check "apt-get install ./*.deb" inside 'apt-get -qq update && cd /tmp/debs &&
    DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends ./*.deb'
for package in libvorncrypt1 libvorncrypt-dev vorncrypt python3-vorncrypt vorncrypt-server; do
    check "$package is installed at the project's version $version" \
        test "$(inside "dpkg-query -W -f '\${Version}' $package")" = "$version-1"
done
check "the manual page is installed" test -e "$root/usr/share/man/man1/vorncrypt.1.gz"
check "the key server runs" inside 'vorncrypt-server --version'
check "the key server's systemd unit is installed" \
    test -e "$root/lib/systemd/system/vorncrypt-server.service"
check "pkg-config gives the project's version" \
    test "$(inside 'pkg-config --modversion vorncrypt')" = "$version"

# Issued for "Ada Lovelace" by the vendor whose public key the example carries.
key=0f23a3a7ac09fc232405b6c1622a4108b1219fb2c646d1c4a03c2b7ff60aa20fd8504049602b5f54d0ab6b3f6fe7682c60ac105ae0fe2d2312d917950e26
tampered=${key:0:40}d${key:41}
example_says() {  # example_says PROGRAM OUTPUT NAME KEY
    local output
    output=$(inside "$1 '$3' '$4'")
    [[ $output == "$2" ]] || { echo "output: $output"; return 1; }
}
# pkg-config runs inside, so its flags are those of the packages.
# shellcheck disable=SC2016
check "build the example with pkg-config's flags" inside 'mkdir /tmp/plain && cc -Wall -Werror \
    /tmp/check_key/check_key.c -o /tmp/plain/check_key $(pkg-config --cflags --libs vorncrypt)'
check "configure and build the example with find_package" \
    inside 'cmake -S /tmp/check_key -B /tmp/cmake && cmake --build /tmp/cmake'
for program in /tmp/plain/check_key /tmp/cmake/check_key; do
    check "$program checks the vendor's key" example_says "$program" valid "Ada Lovelace" "$key"
    check "$program refuses a tampered key" example_says "$program" invalid "Ada Lovelace" "$tampered"
done

# The key encrypted, as keygen makes it by default, its passphrase from a
# file as a script gives it.
printf 'a passphrase for the package\n' >"$root/tmp/passphrase"
chmod 600 "$root/tmp/passphrase"
check "vorncrypt keygen" inside \
    'vorncrypt keygen --passphrase-file /tmp/passphrase /tmp/vendor.key >/tmp/public'
public=$(cat "$root/tmp/public")
check "vorncrypt sign" inside \
    'vorncrypt sign --passphrase-file /tmp/passphrase /tmp/vendor.key "Ada Lovelace" >/tmp/issued'
issued=$(cat "$root/tmp/issued")
check "vorncrypt verify accepts what it signed" \
    example_says "vorncrypt verify $public" valid "Ada Lovelace" "$issued"
check "vorncrypt verify refuses another name" \
    example_says "vorncrypt verify $public" invalid "Ada Lovelac" "$issued"

python_check='import sys, vorncrypt
assert vorncrypt.__file__ == "/usr/lib/python3/dist-packages/vorncrypt.py", vorncrypt.__file__
library = vorncrypt.Library()
print(library.check_key(int(sys.argv[1], 16), "Ada Lovelace", sys.argv[2]),
      library.check_key(int(sys.argv[1], 16), "Ada Lovelac", sys.argv[2]))'
printf '%s\n' "$python_check" >"$root/tmp/check.py"
check "the system's python3 imports vorncrypt and checks the issued key" \
    test "$(inside "python3 /tmp/check.py $public $issued")" = "True False"
printf '%s\n' 'import vorncrypt' \
    'd = vorncrypt.read_key_file("/tmp/vendor.key", passphrase="a passphrase for the package")' \
    'print(format(vorncrypt.Library().make_public_key(d), "x"))' >"$root/tmp/open.py"
check "the system's python3 opens the encrypted key file" \
    test "$(inside "python3 /tmp/open.py")" = "$public"

finish_checks
