# shellcheck shell=bash
# install_missing WHO PACKAGE...: installs, as root, those of the Debian
# packages that are missing (after `apt-get update`, and after enabling each
# foreign architecture named as PACKAGE:ARCH). Without root it names them
# and fails; WHO is the script asking, for its messages.
install_missing() {
    local who=$1
    shift
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    if ((EUID != 0)); then
        echo "$who: please install: ${missing[*]}" >&2
        [[ " ${missing[*]}" == *:* ]] &&
            echo "  (a PACKAGE:ARCH needs 'dpkg --add-architecture ARCH' first)" >&2
        return 1
    fi
    local architecture
    for architecture in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\(.*\)/\1/p' | sort -u); do
        dpkg --print-foreign-architectures | grep -qx "$architecture" ||
            dpkg --add-architecture "$architecture"
    done
    echo "$who: installing ${missing[*]}"
    # Other installers may hold the lock for a while; waiting beats failing.
    apt-get -o DPkg::Lock::Timeout=1200 update &&
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 install -y "${missing[@]}"
}

# download_package FOLDER PACKAGE: downloads a Debian package into FOLDER.
# That needs no root, only apt's package lists, which root fetches first
# when they are missing.
download_package() {
    local folder=$1 package=$2
    (cd "$folder" && apt-get -qq download "$package" 2>/dev/null) && return 0
    ((EUID == 0)) && apt-get -o DPkg::Lock::Timeout=1200 -qq update &&
        (cd "$folder" && apt-get -qq download "$package")
}

# unpack_missing WHO FOLDER PACKAGE:ARCH...: unpacks each Debian package into
# FOLDER/ARCH, unless an earlier run did: for programs that cannot be
# installed beside this machine's own, such as another processor's
# valgrind.
unpack_missing() {
    local who=$1 folder=$2
    shift 2
    local package target stamp download status
    for package in "$@"; do
        target=$folder/${package#*:}
        stamp=$target/.unpacked-${package%%:*}
        [[ -e $stamp ]] && continue
        echo "$who: unpacking $package into $target"
        download=$(mktemp -d) || return 1
        download_package "$download" "$package" && mkdir -p "$target" &&
            dpkg-deb -x "$download"/*.deb "$target" && touch "$stamp"
        status=$?
        rm -rf "$download"
        if ((status != 0)); then
            echo "$who: cannot download or unpack $package" >&2
            return 1
        fi
    done
}
