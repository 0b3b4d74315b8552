#!/usr/bin/env bash
# Proves that a compiler, CMake, Ninja and GoogleTest alone configure, build
# and test the library: in a minimal Debian 12 (debootstrap's minbase and
# those four packages, no recommended ones) the default presets run, the
# tests whose runtimes are missing are named as left out, and the rest pass.
# The system is made once and kept in CACHE; each run copies the sources in
# afresh and configures from scratch (--fresh), but keeps the build's
# objects, so that a second run compiles only what changed. Needs root, for
# debootstrap and chroot.
#
# compiler_alone_test.sh SOURCE_DIR CACHE
set -u
source=$1 cache=$2
root=$cache/root
mkdir -p "$cache" || exit 1
# One run at a time makes or uses the system.
exec 9>"$cache/lock"
flock 9

# Debian's mirror as this machine's apt has it.
mirror=$(sed -n 's/^URIs: *//p; s/^deb \(\[[^]]*\] \)\?\([^ ]*\) bookworm main.*/\2/p' \
    /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null | head -n 1)
packages=(g++ cmake ninja-build googletest)
if [[ ! -e $root/.made ]]; then
    rm -rf "$root"
    echo "making a minimal Debian 12 in $root from ${mirror:-the default mirror}"
    debootstrap --variant=minbase bookworm "$root" ${mirror:+"$mirror"} >"$cache/debootstrap.log" 2>&1 || {
        tail -n 30 "$cache/debootstrap.log"
        exit 1
    }
    # apt in the system trusts what this machine trusts, so that it can
    # reach the mirror through this machine's proxy, if any.
    cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/" 2>/dev/null ||
        { mkdir -p "$root/etc/ssl/certs" && cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/"; }
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
        sh -c "apt-get update && apt-get install -y --no-install-recommends ${packages[*]} && apt-get clean" \
        >"$cache/apt.log" 2>&1 || {
        tail -n 30 "$cache/apt.log"
        exit 1
    }
    touch "$root/.made"
fi

# The sources as a user unpacks them, without the repository; their times
# kept, so that the build's objects of unchanged sources stay valid.
mkdir -p "$root/vorncrypt"
find "$root/vorncrypt" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$root/vorncrypt" -xf - || exit 1

# The system's own processes and mounts end with the test: in namespaces
# of their own where this machine makes them, and otherwise (inside a
# chroot, whose root is no mount point to make private) with /proc
# mounted for the run alone.
log=$cache/run.log
in_system=(chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root CMAKE_BUILD_PARALLEL_LEVEL=2
    sh -c 'cd /vorncrypt && cmake --preset default --fresh && cmake --build --preset default &&
           ctest --preset default')
if unshare --mount --pid --fork true 2>/dev/null; then
    unshare --mount --pid --fork --mount-proc="$root/proc" "${in_system[@]}" >"$log" 2>&1
    status=$?
else
    mount -t proc proc "$root/proc" || exit 1
    "${in_system[@]}" >"$log" 2>&1
    status=$?
    umount "$root/proc"
fi
cat "$log"
if ((status != 0)); then
    echo "compiler_alone_test: the default presets failed in the minimal system"
    exit 1
fi
# What is missing there is named, and only that is left out.
for left_out in 'the tests against GMP' constant_time_ python_binding pascal_binding csharp_binding \
    'header_c*_clang' vorncrypt_tool subproject_by_fetchcontent "the tool's license keys" \
    license_helper; do
    grep -qF "  $left_out" "$log" || {
        echo "compiler_alone_test: the configure step does not name $left_out as left out"
        exit 1
    }
done
echo "compiler_alone_test: passed"
