#include "batch.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "host_process.h"
#include "issuing.h"
#include "line_output.h"
#include "messages.h"
#include "numbers.h"
#include "progress.h"

namespace {

// A line of input, without its line end.
struct InputLine {
    std::string text;
    size_t bytes = 0;       // its length with its line end, as read
    bool too_long = false;  // longer than kLongestLine; text then holds its start only
    bool ended = false;     // false for a last line that stops without a line end
};

// Lines of standard input read through a buffer of fixed size, so that no
// input, however long its lines, takes more memory than that. Before it
// would wait for more input, the output held back is written, so that a
// program feeding names one at a time gets each key at once.
class LineInput {
public:
    explicit LineInput(LineOutput& output) : output_(output) {}

    // False at the end of the input, or on a read error (Error() then).
    bool Next(InputLine& line) {
        line = InputLine{};
        bool any = false;
        for (;;) {
            if (at_ == end_ && !Fill()) break;
            any = true;
            const char* start = buffer_ + at_;
            const void* found = std::memchr(start, '\n', end_ - at_);
            const size_t length =
                found != nullptr ? static_cast<const char*>(found) - start : end_ - at_;
            Keep(line, start, length);
            at_ += length + (found != nullptr ? 1 : 0);
            line.bytes += length + (found != nullptr ? 1 : 0);
            if (found != nullptr) {
                line.ended = true;
                break;
            }
        }
        // LF or CRLF ends a line; a CR at the very end is a CRLF cut short.
        if (!line.too_long && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        if (line.text.size() > kLongestLine) line.too_long = true;
        return any;
    }

    int Error() const { return error_; }

private:
    // The text's bytes up to one past the longest line (its CR may follow).
    void Keep(InputLine& line, const char* bytes, size_t length) {
        const size_t room = kLongestLine + 1 - line.text.size();
        if (length > room) line.too_long = true;
        line.text.append(bytes, length < room ? length : room);
    }

    bool Fill() {
        output_.Flush();
        at_ = end_ = 0;
        const long got = ReadStandardInput(buffer_, sizeof buffer_);
        if (got < 0) error_ = errno != 0 ? errno : EIO;
        if (got <= 0) return false;
        end_ = static_cast<size_t>(got);
        return true;
    }

    LineOutput& output_;
    char buffer_[1 << 16];
    size_t at_ = 0;
    size_t end_ = 0;
    int error_ = 0;
};

int LineError(Progress& progress, size_t number, const std::string& problem) {
    progress.Interrupt();
    return InputError("line " + std::to_string(number) + ": " + problem);
}

// Every batch reads its lines the same way: each line goes to handle,
// which gives the line's status, or -1 to stop; the batch's status is the
// worst of them. A line too long for any name is refused alone. A failed
// write stops the batch at once; a failed read too, with unread's status.
template <typename Handle>
int ForEachLine(LineOutput& output, Handle handle, int unread = kFailure) {
    ReadStandardInputAsBytes();
    Progress progress(StandardInputSize());
    LineInput input(output);
    int status = 0;
    InputLine line;
    for (size_t number = 1; input.Next(line); ++number) {
        const int line_status = line.too_long
                                    ? LineError(progress, number,
                                                "longer than " + std::to_string(kLongestLine) +
                                                    " bytes, the longest line taken")
                                    : handle(line, number, progress);
        if (output.Failed()) return kFailure;
        if (line_status < 0) {
            // What was issued before the failure is delivered.
            output.Flush();
            return kFailure;
        }
        if (line_status > status) status = line_status;
        progress.Advance(line.bytes);
    }
    output.Flush();
    if (input.Error() != 0) {
        progress.Interrupt();
        Failure(std::string("cannot read standard input: ") + std::strerror(input.Error()));
        return unread;
    }
    return output.Failed() ? kFailure : status;
}

}  // namespace

int IssueBatch(const BigNumber& private_key, const NameEncoding& encoding,
               const IssueOptions& options) {
    LineOutput output;
    return ForEachLine(output, [&](const InputLine& line, size_t number, Progress& progress) {
        const std::string& name = line.text;
        IssuableName issuable;
        const std::string problem = PrepareName(encoding, name, issuable);
        if (!problem.empty()) return LineError(progress, number, problem);
        if (issuable.shortened) {
            progress.Interrupt();
            Warning("line " + std::to_string(number) + ": " + ShortenedWarning());
        }
        const uint32_t checksum = CalcUserCRC(issuable.bytes.c_str());
        NumberPair pair;
        if (!SignValue(private_key, FromUint32(checksum), pair)) {
            progress.Interrupt();
            RandomSourceFailure();
            return -1;
        }
        output.Put(IssuedLine(name, checksum, KeyText(pair, options.group), options.json));
        VornCrypt_PairEnd(&pair);
        return 0;
    });
}

int IssueLicenseBatch(LicenseIssuer& issuer) {
    LineOutput output;
    return ForEachLine(output, [&](const InputLine& request, size_t number, Progress& progress) {
        const IssuedLicense issued = issuer.IssueRequest(request.text);
        if (issued.failed) {
            progress.Interrupt();
            Failure(issued.problem);
            return -1;
        }
        if (!issued.problem.empty()) return LineError(progress, number, issued.problem);
        output.Put(issued.line);
        return 0;
    });
}

// The key has no tab, so the last one on the line ends the name, which
// may hold tabs itself. A last line without its line end and without a
// whole key is the end of a file cut short, not a wrong key.
int CheckBatch(const KeyChecker& checker, const NameEncoding& encoding) {
    LineOutput output;
    return ForEachLine(
        output,
        [&](const InputLine& line, size_t number, Progress& progress) {
            const size_t tab = line.text.rfind('\t');
            std::string bytes;
            std::string problem;
            KeyReport report = NotAKey(checker);
            if (tab == std::string::npos) {
                problem = "no tab between a name and its key";
            } else if (encoding.Encode(std::string_view(line.text).substr(0, tab), bytes,
                                       problem)) {
                report = CheckAnyKey(checker, bytes, line.text.substr(tab + 1));
            }
            if (!line.ended && report.status == KeyStatus::kNotAKey) {
                output.Put("truncated");
                return LineError(progress, number,
                                 "truncated: the input ends inside this line, before a whole key");
            }
            output.Put(report.line);
            if (!problem.empty()) return LineError(progress, number, problem);
            return report.status == KeyStatus::kValid ? 0 : kFailure;
        },
        kUsageError);
}
