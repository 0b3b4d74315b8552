#include "line_output.h"

#include "host_process.h"
#include "messages.h"

LineOutput::LineOutput() { held_.reserve(kWriteSize); }

// A line longer than a write is written alone, still in one piece.
void LineOutput::Put(std::string_view line) {
    if (error_ != 0) return;
    if (!held_.empty() && held_.size() + line.size() + 1 > kWriteSize) Flush();
    held_.append(line);
    held_ += '\n';
    if (held_.size() >= kWriteSize) Flush();
}

void LineOutput::Flush() {
    if (error_ != 0 || held_.empty()) return;
    error_ = WriteStandardOutput(held_.data(), held_.size());
    if (error_ != 0) NoteOutputError(error_);
    held_.clear();
}
