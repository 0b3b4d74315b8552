/*
 * Loads a private key into a memory page of its own and lends it to signing callbacks. Load maps
 * and locks the page before the key file is read into it, then derives the public key from it.
 * Sign needs a Load that succeeded, since it goes through the page's pointer.
 */
#include "vendor_key.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "key_file.h"
#include "secret_files.h"
#include "secrets.h"

namespace {

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

std::string VendorKey::Load(const std::string& path, const PassphraseSource& passphrase) {
    void* page =
        mmap(nullptr, PageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return std::string("cannot map a page for the key: ") + strerror(errno);
    if (mlock(page, PageSize()) != 0) {
        // Kept at once, since munmap may change errno before strerror reads it.
        const int error = errno;
        munmap(page, PageSize());
        return std::string("cannot lock the key's page in memory (mlock): ") + strerror(error) +
               "; raise the limit of locked memory (ulimit -l, LimitMEMLOCK=)";
    }
    madvise(page, PageSize(), MADV_DONTDUMP);
    // Set before the file is read, so that the destructor wipes and unmaps the page even when the
    // read fails.
    private_key_ = static_cast<BigNumber*>(page);
    const KeyFileResult read = ReadKeyFile(path.c_str(), passphrase, *private_key_);
    if (read.outcome != KeyFileOutcome::kOk) return FileRefusal("private key file", path, read);
    VornCrypt_MakePublicKey(&public_key_, private_key_);
    return {};
}

VendorKey::~VendorKey() {
    if (private_key_ == nullptr) return;
    // The wipe comes while the page is still locked and mapped.
    Wipe(private_key_, PageSize());
    munlock(private_key_, PageSize());
    munmap(private_key_, PageSize());
}

std::string VendorKey::Sign(
    const std::function<int(const BigNumber&, const BigNumber&)>& sign) const {
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        BigNumber one_time{};
        if (!DrawScalar(one_time)) return "the system's random source failed";
        const int made = sign(*private_key_, one_time);
        WipeNumber(one_time);
        if (made) return {};
    }
    return "no signature came of " + std::to_string(kAttempts) + " one-time numbers";
}
