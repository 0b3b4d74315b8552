// The passphrase of a key file: its bytes as typed, UTF-8, in a buffer of
// fixed size that is wiped when it goes, so that no copy of it reaches the
// heap. It comes from a file (a systemd credential is one), from a file
// descriptor, or from the person at the terminal (the tool asks there).
#ifndef VORNCRYPT_COMMON_PASSPHRASE_H
#define VORNCRYPT_COMMON_PASSPHRASE_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class Passphrase {
public:
    static constexpr size_t kLongest = 1024;

    Passphrase() = default;
    Passphrase(const Passphrase&) = delete;
    Passphrase& operator=(const Passphrase&) = delete;
    ~Passphrase() { Clear(); }

    std::string_view View() const { return std::string_view(bytes_, size_); }
    size_t Size() const { return size_; }
    bool Equals(const Passphrase& other) const { return View() == other.View(); }

    // False, and nothing added, when it would grow past kLongest bytes.
    bool Append(std::string_view bytes);
    // The line end that ends a line typed or read (LF, CRLF) dropped.
    void DropLineEnd();
    void Clear();

private:
    char bytes_[kLongest];
    size_t size_ = 0;
};

// Where a key file's passphrase comes from, asked only when the file is
// encrypted: empty when passphrase holds it, else the reason.
using PassphraseSource = std::function<std::string(Passphrase& passphrase)>;

// The first line of a regular file that no one but its owner may access,
// without its line end (or all of it, when it holds no line end). Empty
// when read, else the reason.
std::string ReadPassphraseFile(const char* path, Passphrase& passphrase);

// The first line read from a file descriptor (a pipe, say), or all of it
// up to its end. Empty when read, else the reason.
std::string ReadPassphraseDescriptor(int descriptor, Passphrase& passphrase);

#endif
