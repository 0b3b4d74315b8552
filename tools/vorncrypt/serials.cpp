/*
 * Hands out serials from a block reserved in a locked file, going back to the file only when the
 * block is used up.
 */
#include "serials.h"

#include "license_text.h"
#include "locked_file.h"

std::string SerialSource::Take(uint32_t& serial) {
    // Both start at 0, so the first call reserves too.
    if (next_ == end_) {
        uint64_t first = 0;
        const std::string problem = ChangeLockedFile(path_, [&](std::string& text) {
            // A new file starts at 1.
            uint32_t stored = 1;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (!text.empty() && !ParseDecimal(text, UINT32_MAX, stored)) {
                return "'" + path_ + "' holds no serial number";
            }
            first = stored;
            // The next serial must still fit the file's 32 bits.
            if (first + block_ > UINT32_MAX) {
                return std::string("every serial of '") + path_ + "' is taken";
            }
            // With 5 stored and a block of 10, the text becomes 15 and this run hands out 5 to 14.
            text = std::to_string(first + block_) + "\n";
            return std::string();
        });
        if (!problem.empty()) return problem;
        next_ = first;
        end_ = first + block_;
    }
    serial = static_cast<uint32_t>(next_++);
    return {};
}
