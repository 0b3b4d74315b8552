// Serial numbers for --serial auto. They come from a file beside the key
// file, KEYFILE.serial, holding the next serial no run has taken; a run
// takes them in blocks under the file's lock, so runs at the same time,
// or one after another, never share one. A run that ends early leaves the
// rest of its block unused.
#ifndef VORNCRYPT_TOOL_SERIALS_H
#define VORNCRYPT_TOOL_SERIALS_H

#include <cstdint>
#include <string>

class SerialSource {
public:
    // block: how many serials a run takes at a time, 1 for a single key.
    SerialSource(const std::string& key_path, uint32_t block)
        : path_(key_path + ".serial"), block_(block) {}

    // Empty when serial is the next one, else the reason.
    std::string Take(uint32_t& serial);

private:
    std::string path_;
    uint32_t block_;
    uint64_t next_ = 0;
    uint64_t end_ = 0;
};

#endif
