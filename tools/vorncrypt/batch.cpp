#include "batch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host_process.h"
#include "issuing.h"
#include "messages.h"
#include "numbers.h"
#include "progress.h"

namespace {

// A line of standard input without its line end (LF or CRLF); the last
// line may lack one. bytes is its length with the line end. getc keeps
// zero bytes, which the names' check then refuses.
bool ReadLine(std::string& line, size_t& bytes) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(stdin)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    bytes = line.size() + (c == '\n' ? 1 : 0);
    if (!line.empty() && line.back() == '\r' && c == '\n') line.pop_back();
    return any;
}

// Every batch reads its lines the same way: each line goes to handle,
// which gives the line's status, or -1 to stop; the batch's status is the
// worst of them. A failed write stops the batch at once.
template <typename Handle>
int ForEachLine(Handle handle) {
    ReadStandardInputAsBytes();
    Progress progress(StandardInputSize());
    int status = 0;
    std::string line;
    size_t bytes = 0;
    for (size_t number = 1; ReadLine(line, bytes); ++number) {
        const int line_status = handle(line, number, progress);
        if (line_status < 0 || StandardOutputFailed()) return kFailure;
        if (line_status > status) status = line_status;
        progress.Advance(bytes);
    }
    if (std::ferror(stdin)) {
        progress.Interrupt();
        return Failure(std::string("cannot read standard input: ") + std::strerror(errno));
    }
    return status;
}

int LineError(Progress& progress, size_t number, const std::string& problem) {
    progress.Interrupt();
    return InputError("line " + std::to_string(number) + ": " + problem);
}

}  // namespace

int IssueBatch(const BigNumber& private_key, const NameEncoding& encoding,
               const IssueOptions& options) {
    return ForEachLine([&](const std::string& name, size_t number, Progress& progress) {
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
        const std::string line =
            IssuedLine(name, checksum, KeyText(pair, options.group), options.json) + '\n';
        VornCrypt_PairEnd(&pair);
        std::fwrite(line.data(), 1, line.size(), stdout);
        return 0;
    });
}

int IssueLicenseBatch(LicenseIssuer& issuer) {
    return ForEachLine([&](const std::string& request, size_t number, Progress& progress) {
        const IssuedLicense issued = issuer.IssueRequest(request);
        if (issued.failed) {
            progress.Interrupt();
            Failure(issued.problem);
            return -1;
        }
        if (!issued.problem.empty()) return LineError(progress, number, issued.problem);
        const std::string line = issued.line + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        return 0;
    });
}

// The key has no tab, so the last one on the line ends the name, which
// may hold tabs itself.
int CheckBatch(const KeyChecker& checker, const NameEncoding& encoding) {
    return ForEachLine([&](const std::string& line, size_t number, Progress& progress) {
        const size_t tab = line.rfind('\t');
        std::string bytes;
        std::string problem;
        KeyReport report = NotAKey(checker);
        if (tab == std::string::npos) {
            problem = "no tab between a name and its key";
        } else if (encoding.Encode(std::string_view(line).substr(0, tab), bytes, problem)) {
            report = CheckAnyKey(checker, bytes, line.substr(tab + 1));
        }
        report.line += '\n';
        std::fwrite(report.line.data(), 1, report.line.size(), stdout);
        if (!problem.empty()) return LineError(progress, number, problem);
        return report.status == KeyStatus::kValid ? 0 : kFailure;
    });
}
