// Serial numbers for --serial auto. They belong to the key, not to a path:
// its serial file holds the next serial no run has taken and the public
// key it serves. keygen makes it as FILE.serial beside the key file; a
// link to a key file finds the one beside the file it points to. A key
// file without one beside it has been copied or moved away from it, and
// is refused until --serial-file names the file it belongs to (which is
// made when missing). A run takes serials in blocks under the file's
// lock, so runs at the same time, or one after another, never share one;
// a run that ends early leaves the rest of its block unused.
#ifndef VORNCRYPT_TOOL_SERIALS_H
#define VORNCRYPT_TOOL_SERIALS_H

#include <cstdint>
#include <string>

#include "vorncrypt.h"

// The file a link points to, through every link, or path itself when it
// is no link (or cannot be followed).
std::string ResolvedLink(const std::string& path);

// The serial file beside a key file, its link resolved.
std::string SerialFileOf(const std::string& key_path);

// Makes a key's serial file, its first serial 1; empty when made, else the
// reason (it exists, say).
std::string CreateSerialFile(const std::string& path, const BigNumber& public_key);

class SerialSource {
public:
    // path: a serial file named by --serial-file (chosen true, made when
    // missing) or the key file's own (chosen false, which must exist).
    // block: how many serials a run takes at a time, 1 for a single key.
    SerialSource(std::string path, bool chosen, const BigNumber& public_key, uint32_t block)
        : path_(std::move(path)), chosen_(chosen), public_key_(public_key), block_(block) {}

    // Empty when serial is the next one, else the reason.
    std::string Take(uint32_t& serial);

private:
    std::string TakeBlock();

    std::string path_;
    bool chosen_;
    BigNumber public_key_;
    uint32_t block_;
    uint64_t next_ = 0;
    uint64_t end_ = 0;
};

#endif
