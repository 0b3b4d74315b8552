/*
 * Turns an activation request into text and back. The writer lays out a title line and one line
 * per field, folding the key over indented lines. The reader walks the text line by line, joins
 * those folds again and returns an empty string on success or a message at the first thing it
 * refuses. Neither side checks that the machine or key holds hex digits.
 */
#include "activation_request.h"

#include <cstddef>

namespace {

const char kFirstLine[] = "VornCrypt activation request";
constexpr size_t kDigitsALine = 64;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

std::string WriteActivationRequest(const ActivationRequest& request) {
    std::string text = std::string(kFirstLine) + "\nname: " + request.name +
                       "\nencoding: " + request.encoding + "\nmachine: " + request.machine +
                       "\nkey: ";
    // A key of 132 digits becomes pieces of 64, 64 and 4; the indent marks the later ones as
    // continuations for the reader.
    for (size_t at = 0; at < request.key.size(); at += kDigitsALine) {
        if (at > 0) text += "\n  ";
        text += request.key.substr(at, kDigitsALine);
    }
    return text + "\n";
}

std::string ReadActivationRequest(const std::string& text, ActivationRequest& request) {
    struct Field {
        const char* name;
        std::string ActivationRequest::*member;
    };
    static const Field kFields[] = {{"name", &ActivationRequest::name},
                                    {"encoding", &ActivationRequest::encoding},
                                    {"machine", &ActivationRequest::machine},
                                    {"key", &ActivationRequest::key}};
    // The bits follow the order of kFields, so reordering that table means changing this mask too.
    constexpr unsigned kNeeded = 1 | 4 | 8;  // all but the encoding
    // Starting afresh leaves encoding at its default when the text has no such line. After a
    // refusal, request may be partly filled.
    request = ActivationRequest{};
    unsigned seen = 0;
    size_t last = 0, at = 0;
    bool started = false;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Trimmed strips only spaces and tabs, so the CR has to go before the comparisons below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!started) {
            if (Trimmed(line) != kFirstLine) break;
            started = true;
        } else if (Trimmed(line).empty()) {
            continue;
        } else if (line[0] == ' ' || line[0] == '\t') {
            // Only the key goes on over lines of its own.
            if (seen == 0 || kFields[last].member != &ActivationRequest::key) {
                return "only the key goes on over more lines";
            }
            request.key += Trimmed(line);
        } else {
            const size_t colon = line.find(':');
            const std::string field = line.substr(0, colon);
            size_t f = 0;
            while (f < 4 && field != kFields[f].name) ++f;
            // A line without a colon is refused even when it spells a field's name, which also
            // keeps colon + 1 below from wrapping to 0.
            if (colon == std::string::npos || f == 4) {
                return "each line of a request is name:, encoding:, machine: or key: and its value";
            }
            if ((seen >> f & 1) != 0) return std::string("a request names its ") + field + " once";
            seen |= 1u << f;
            request.*kFields[f].member = Trimmed(line.substr(colon + 1));
            last = f;
        }
    }
    if (!started) return "a request starts with the line \"VornCrypt activation request\"";
    if ((seen & kNeeded) != kNeeded) return "a request has a name, a machine and a key";
    return {};
}
