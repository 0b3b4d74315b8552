#!/usr/bin/env bash
# The Debian package's systemd unit: systemd-analyze verify takes it (with
# ExecStart pointed at the server of this build), and it keeps the
# settings the server's security rests on.
#
# systemd_unit_test.sh UNIT SERVER
set -u
unit=$1 server=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/shell/checks.sh
source "$(dirname "$0")/../shell/checks.sh"
sed "s|/usr/bin/vorncrypt-server|$server|" "$unit" >"$work/vorncrypt-server.service"
check "systemd-analyze verify takes the unit" systemd-analyze verify "$work/vorncrypt-server.service"
for setting in DynamicUser=yes StateDirectory=vorncrypt-server ProtectSystem=strict \
    NoNewPrivileges=yes LoadCredential=vendor.key: LoadCredential=vendor.passphrase: \
    LoadCredential=order.secret: \
    "ExecStart=/usr/bin/vorncrypt-server --key %d/vendor.key"; do
    check "the unit says $setting" grep -q "^$setting" "$unit"
done
finish_checks
