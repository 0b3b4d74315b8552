// The output of a batch, in whole lines: every write ends at a line end,
// so that what reaches a file, a pipe or a reader is whole lines however
// the program ends, and processes that append to one file never mix
// their lines.
#ifndef VORNCRYPT_TOOL_LINE_OUTPUT_H
#define VORNCRYPT_TOOL_LINE_OUTPUT_H

#include <cstddef>
#include <string>
#include <string_view>

class LineOutput {
public:
    // Lines are gathered up to this many bytes a write: PIPE_BUF on Linux,
    // the most a pipe takes as one piece, and little enough that a write
    // to a file is rarely cut by a page boundary.
    static constexpr size_t kWriteSize = 4096;

    LineOutput();
    // The text and a line end. Nothing more is written once a write failed.
    void Put(std::string_view line);
    // Writes the lines held back, as when the program would wait for input.
    void Flush();
    bool Failed() const { return error_ != 0; }

private:
    std::string held_;
    int error_ = 0;
};

#endif
