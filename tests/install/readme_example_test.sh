#!/usr/bin/env bash
# The README's C listing is the example the install test builds, verbatim.
# readme_example_test.sh README EXAMPLE
set -u
awk '/^```c$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$1" | diff -u "$2" -
