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

# unpack_missing WHO FOLDER PACKAGE:ARCH...: unpacks each Debian package into
# FOLDER/ARCH, unless an earlier run did: for programs that cannot be
# installed beside this machine's own, such as another processor's
# valgrind. apt-get download needs no root, only apt's package lists, which
# it fetches first when they are missing and it may.
unpack_missing() {
    local who=$1 folder=$2
    shift 2
    local package
    for package in "$@"; do
        local target=$folder/${package#*:} stamp
        stamp=$target/.unpacked-${package%%:*}
        [[ -e $stamp ]] && continue
        local download
        download=$(mktemp -d) || return 1
        if ! (cd "$download" && apt-get -qq download "$package" 2>/dev/null); then
            if ((EUID != 0)); then
                echo "$who: cannot download $package: apt's package lists may be missing" >&2
                rm -rf "$download"
                return 1
            fi
            apt-get -o DPkg::Lock::Timeout=1200 -qq update &&
                (cd "$download" && apt-get -qq download "$package") || {
                echo "$who: cannot download $package" >&2
                rm -rf "$download"
                return 1
            }
        fi
        echo "$who: unpacking $package into $target"
        mkdir -p "$target" && dpkg-deb -x "$download"/*.deb "$target" && touch "$stamp"
        local status=$?
        rm -rf "$download"
        ((status == 0)) || return 1
    done
}
