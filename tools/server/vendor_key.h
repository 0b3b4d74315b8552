// The vendor's private key as the server holds it: read once from the
// tool's self-checking key file (encrypted or in the clear), kept in one
// page locked in memory (never swapped out, never in a core dump) and
// wiped when the server stops.
#ifndef VORNCRYPT_SERVER_VENDOR_KEY_H
#define VORNCRYPT_SERVER_VENDOR_KEY_H

#include <functional>
#include <string>

#include "passphrase.h"
#include "vorncrypt.h"

class VendorKey {
public:
    VendorKey() = default;
    VendorKey(const VendorKey&) = delete;
    VendorKey& operator=(const VendorKey&) = delete;
    ~VendorKey();

    // Empty when the key is held, else the reason. passphrase is asked
    // only for an encrypted file.
    std::string Load(const std::string& path, const PassphraseSource& passphrase);
    const BigNumber& Private() const { return *private_key_; }
    const BigNumber& Public() const { return public_key_; }

    // Calls sign(private key, one-time number) with a fresh one-time
    // number, wiped after, until it gives a signature (not one whose r
    // comes out zero), a few times at most, since more failures in a row
    // mean something else is wrong. Empty, or the reason.
    std::string Sign(const std::function<int(const BigNumber&, const BigNumber&)>& sign) const;

private:
    BigNumber* private_key_ = nullptr;  // in the locked page
    BigNumber public_key_{};
};

#endif
