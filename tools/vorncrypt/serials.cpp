/*
 * Hands out serials from memory and refills from the serial file when the block runs out. The file
 * is moved past a block before any serial of it is given out, so a crash loses serials but does
 * not repeat them. The check of the file's key and the new text both happen inside the callback to
 * ChangeLockedFile, on the same contents. Problems travel back as text, and an empty string means
 * success.
 */
#include "serials.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "license_text.h"
#include "locked_file.h"
#include "numbers.h"
#include "private_file.h"

namespace {

// The largest serial --serial auto issues: the file holds the next one,
// which must still fit its 32 bits.
constexpr uint64_t kLastSerial = UINT32_MAX - 1;

std::string PublicLine(const BigNumber& public_key) {
    return "public " + FormatHex(public_key) + "\n";
}

// The next serial's line and the owner's, without their line ends; a
// third line makes the owner's hold more than a line.
struct SerialText {
    std::string next;
    std::string owner;
};

// Takes Unix and Windows line ends alike: "5\r\npublic ab\r\n" gives "5" and "public ab". Text
// without a line end is all next, with owner empty.
SerialText SplitSerialText(const std::string& text) {
    SerialText parts;
    const size_t end = text.find('\n');
    parts.next = text.substr(0, end);
    if (end != std::string::npos) parts.owner = text.substr(end + 1);
    for (std::string* line : {&parts.next, &parts.owner}) {
        if (!line->empty() && line->back() == '\n') line->pop_back();
        if (!line->empty() && line->back() == '\r') line->pop_back();
    }
    return parts;
}

// An error while looking, such as a directory that may not be searched, counts as missing.
bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::u8path(path), error);
}

}  // namespace

std::string ResolvedLink(const std::string& path) {
    std::error_code error;
    const std::filesystem::path given = std::filesystem::u8path(path);
    if (!std::filesystem::is_symlink(given, error)) return path;
    const std::filesystem::path resolved = std::filesystem::canonical(given, error);
    return error ? path : resolved.u8string();
}

// Two links to one key file give the same serial file, so they draw on one sequence.
std::string SerialFileOf(const std::string& key_path) { return ResolvedLink(key_path) + ".serial"; }

std::string CreateSerialFile(const std::string& path, const BigNumber& public_key) {
    const std::string text = "1\n" + PublicLine(public_key);
    const KeyFileResult made = CreatePrivateFile(path.c_str(), text.data(), text.size());
    if (made.outcome == KeyFileOutcome::kOk) return {};
    return "cannot create the serial file '" + path + "': " + made.detail;
}

std::string SerialSource::Take(uint32_t& serial) {
    // Both start at 0, so the first call takes a block. After a failure they are still equal, and
    // the next call tries again.
    if (next_ == end_) {
        const std::string problem = TakeBlock();
        if (!problem.empty()) return problem;
    }
    serial = static_cast<uint32_t>(next_++);
    return {};
}

std::string SerialSource::TakeBlock() {
    if (!Exists(path_)) {
        if (!chosen_) {
            return "there is no serial file '" + path_ +
                   "' beside the key file, so its serials would start again at 1: a key file "
                   "copied or moved away from it takes the original's with --serial-file FILE; a "
                   "key made before serial files were made with it, and that never issued a "
                   "license with --serial auto, starts one with --serial-file " +
                   path_;
        }
        // Another run may make it first; then it is taken as it is.
        const std::string made = CreateSerialFile(path_, public_key_);
        // A failure to create matters only if the file is still missing; otherwise another run
        // made it in between.
        if (!made.empty() && !Exists(path_)) return made;
    }
    uint64_t first = 0;
    uint64_t count = 0;
    const std::string problem = ChangeLockedFile(
        path_,
        [&](std::string& text) {
            const std::string damaged =
                "the serial file '" + path_ +
                "' is damaged: its first line must be the next serial (one above the highest "
                "this key issued), its second the key's public line";
            uint32_t stored = 0;
            BigNumber stated{};
            const SerialText parts = SplitSerialText(text);
            // Serials start at 1, so a stored 0 is damage and not a fresh file.
            if (!ParseDecimal(parts.next, UINT32_MAX, stored) || stored == 0) return damaged;
            // A file of 1.3 holds the next serial alone, and is taken for this key.
            if (!parts.owner.empty()) {
                if (parts.owner.compare(0, 7, "public ") != 0 ||
                    !ParseHex(std::string_view(parts.owner).substr(7), stated)) {
                    return damaged;
                }
                if (Compare(stated, public_key_) != 0) {
                    return "the serial file '" + path_ + "' belongs to another key, " + parts.owner;
                }
            }
            if (stored > kLastSerial) return "every serial of '" + path_ + "' is taken";
            first = stored;
            // The last block may be short: with first 4294967290 and a block of 10, count is 5,
            // the serials end at 4294967294 and the file then holds 4294967295, which the test
            // above refuses next time.
            count = std::min<uint64_t>(block_, kLastSerial + 1 - first);
            // The public line is written even if the file had none, so a file with the serial
            // alone is bound to this key from its first use.
            text = std::to_string(first + count) + "\n" + PublicLine(public_key_);
            return std::string();
        },
        false);
    if (!problem.empty()) return problem;
    // Set only once the change to the file has succeeded; set earlier, a failed write would let
    // another run take the same serials.
    next_ = first;
    end_ = first + count;
    return {};
}
