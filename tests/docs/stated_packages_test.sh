#!/usr/bin/env bash
# The packages the building guide says tests/run installs are those it does,
# in its order.
#
# stated_packages_test.sh GUIDE RUN
set -u
guide=$1 run=$2
stated=$(awk '/list below is tests\/run.s own/ { getline; print; exit }' "$guide" | tr -d '`')
installed=$(sed -n '/^packages=(/,/)/p' "$run" | sed 's/^packages=(//; s/)$//' | tr -s ' \n' ' ')
if [[ $(echo $stated) != "$(echo $installed)" ]]; then
    echo "$guide names: $stated"
    echo "$run installs: $installed"
    exit 1
fi
