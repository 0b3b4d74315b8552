# shellcheck shell=bash
# install_missing WHO PACKAGE...: installs, as root, those of the Debian
# packages that are missing (after `apt-get update`, and after enabling the
# i386 architecture when one is named PACKAGE:i386). Without root it names
# them and fails; WHO is the script asking, for its messages.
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
        [[ " ${missing[*]}" == *:i386* ]] &&
            echo "  (the :i386 packages need 'dpkg --add-architecture i386' first)" >&2
        return 1
    fi
    if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    echo "$who: installing ${missing[*]}"
    apt-get update &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
