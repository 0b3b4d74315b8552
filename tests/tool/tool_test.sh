#!/usr/bin/env bash
# The vorncrypt host program through its built binary, one section of
# cases a run: each command, its output and exit status, its refusals, how
# it keeps its keys and how its batches write their output.
#
# tool_test.sh --version X.Y.Z [--emulator COMMAND] [--freed-hex-probe LIBRARY]
#              [--name-host HOST] [--shared FOLDER] TOOL SECTION
#   --version          the version the tool must report, the project's
#   --emulator         runs TOOL under COMMAND, its words split at spaces
#                      (wine for vorncrypt.exe, qemu for other processors)
#   --freed-hex-probe  a library preloaded to log the hex in freed heap
#                      blocks (Linux builds without sanitizers)
#   --name-host        a host program of the same build that checks a key
#                      for a name given as the bytes it passes
#   --shared           a folder where a section leaves what a later one
#                      checks (the build's, by default a scratch one)
#   SECTION            the cases of tool_SECTION.sh beside this file
set -u
emulator=()
probe=
version=
name_host=
shared=
while [[ $1 == --* ]]; do
    case $1 in
        --version) version=$2 ;;
        --emulator) read -ra emulator <<<"$2" ;;
        --freed-hex-probe) probe=$2 ;;
        --name-host) name_host=$2 ;;
        --shared) shared=$2 ;;
        *) echo "tool_test.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
tool=("${emulator[@]}" "$1")
section=$2
here=$(dirname "${BASH_SOURCE[0]}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -n $shared ]] || shared=$work
mkdir -p "$shared"
# shellcheck source=../shell/checks.sh
source "$here/../shell/checks.sh"

# Where the two systems word or model things differently.
if [[ ${emulator[*]} == *wine* ]]; then
    windows=1
    missing_reason='File not found'
else
    windows=0
    missing_reason='No such file or directory'
fi
# Linux run natively, where the kernel's behaviour of files, pipes and
# signals is what the tests look at.
native_linux=$((!${#emulator[@]}))
# Built with AddressSanitizer, which reserves more memory than a limit on
# it leaves and slows the tool down some tenfold.
sanitized=0
grep -qa __asan_init "${tool[-1]}" && sanitized=1

# Sets out, err and code. Every run has a time limit, so that a tool that
# waits for ever fails its case instead of hanging the suite; Windows
# programs end their lines with CRLF, which is dropped. Arguments are
# UTF-8, which wine then hands to the Windows program as wide characters.
export LC_ALL=C.UTF-8
run() {
    out=$(timeout --kill-after=5 60 "${tool[@]}" "$@" 2>"$work/stderr")
    code=$?
    err=$(<"$work/stderr")
    out=${out//$'\r'/}
    err=${err//$'\r'/}
}

# tool_gives STATUS STDOUT_PATTERN STDERR_PATTERN ARGUMENTS...: runs the
# tool and says what it gave when that is not what was expected.
tool_gives() {
    local status=$1 out_pattern=$2 err_pattern=$3 given=0
    shift 3
    run "$@"
    if ! [[ $code == "$status" && $out =~ $out_pattern && $err =~ $err_pattern ]]; then
        echo "status $code, stdout '$out', stderr '$err'"
        given=1
    fi
    if [[ $status == 2 && ! $err =~ ^vorncrypt:\ [^$'\n']*($'\n'"try 'vorncrypt --help' for usage")?$ ]]
    then
        echo "a usage error is one line, and maybe a hint, got '$err'"
        given=1
    fi
    return $given
}

# check_tool DESCRIPTION STATUS STDOUT_PATTERN STDERR_PATTERN ARGUMENTS...
check_tool() {
    local what=$1
    shift
    check "$what" tool_gives "$@"
}

# Feeds the file $1 to the tool's standard input; sets out, err and code
# as run does.
run_with_input() {
    local input=$1
    shift
    run "$@" <"$input"
}

key_mode_is_private() {  # the key file holds no right for the group or others
    local mode
    mode=$(stat -c %a "$1")
    if ((windows)); then
        # wine shows the file's access list as mode bits: others get none.
        [[ ${mode: -1} == 0 ]]
    else
        [[ $mode == 600 ]]
    fi
}

# The cross compiler's own C library, which qemu runs the tool on where
# Debian has no multiarch one, lacks the character-set modules and converts
# only among the Unicode forms and ASCII; the tests of code pages need them.
# Anywhere else they must run. Sets code_pages, for the sections that have
# such tests.
find_code_pages() {
    code_pages=1
    if ((${#emulator[@]} && !windows)); then
        run crc --encoding windows-1252 x
        if ((code != 0)); then
            code_pages=0
            echo "skipped: the tests of code pages, for want of the C library's character-set modules"
        fi
    fi
}

# A key for the section's cases: its file and public key.
run keygen --no-passphrase "$work/key"
public=$out
[[ -n $public ]] || { echo "no key to test with: keygen: status $code, stdout '$out', stderr '$err'"; exit 1; }

# shellcheck source=/dev/null
source "$here/tool_$section.sh"
finish_checks
