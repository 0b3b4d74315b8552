#!/usr/bin/env bash
# Proves that a project can build VornCrypt as its subproject, fetched with
# FetchContent from a clone of these sources or added with add_subdirectory:
# it configures without any test's runtime, links VornCrypt::VornCrypt, gets
# the library alone (no tool, no tests in its tree), and its program checks
# a key.
#
# subproject_test.sh fetchcontent|add_subdirectory SOURCE_DIR
set -u
way=$1 source=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$here/../shell/checks.sh"

if [[ $way == fetchcontent ]]; then
    # A repository of the sources as they are, build folder aside.
    clone=$work/clone
    mkdir -p "$clone"
    tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$clone" -xf -
    check "a repository of the sources" sh -c "cd '$clone' && git init -q && git add -A &&
        git -c user.name=test -c user.email=test@example.org commit -qm sources"
    options=("-DVORNCRYPT_GIT=$clone")
else
    options=("-DVORNCRYPT_SOURCE=$source")
fi
build=$work/build
check "configure the consumer ($way)" \
    cmake -S "$here/subproject" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}"
check "build the consumer ($way)" cmake --build "$build"
check "no tool is built into the consumer's tree" test -z "$(find "$build" -type f -name vorncrypt)"
check "no test of VornCrypt, nor GoogleTest, is in the consumer's tree" \
    sh -c "! cmake --build '$build' --target help | grep -E 'gtest|_tests?(:|\$)'"

# The key the example's vendor issued for "Ada Lovelace" (as in
# install_test.sh), and the same with one digit changed.
key=0f23a3a7ac09fc232405b6c1622a4108b1219fb2c646d1c4a03c2b7ff60aa20fd8504049602b5f54d0ab6b3f6fe7682c60ac105ae0fe2d2312d917950e26
check "the consumer takes the key for its name" \
    grep -qx valid <("$build/check_key" "Ada Lovelace" "$key" 2>&1 || true)
check "the consumer refuses it for another name" \
    grep -qx invalid <("$build/check_key" "Ada Lovelac" "$key" 2>&1 || true)
check "the consumer refuses a changed key" \
    grep -qx invalid <("$build/check_key" "Ada Lovelace" "${key:0:40}d${key:41}" 2>&1 || true)
finish_checks
