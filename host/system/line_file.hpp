#pragma once
// A file written a whole line at a time, for the files other programs read line by line
// (the trace, the terminal cast): lines go out whole, each at once or, where the file is
// made with a buffer, several in one write when the buffer fills or flush() is called; a
// write cut short (a full disk, a size limit) is taken back to the last whole line, so that
// the file ends with a whole line whatever happens to the program, a kill included. It may
// also write to a descriptor that is open already (standard output), which it leaves open.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kavron {

class LineFile {
public:
    // Creates the file, or empties it; error() says when it could not. Lines are held until
    // they fill `buffered` bytes or flush() (0: each goes out as it is made).
    explicit LineFile(const std::string& path, std::size_t buffered = 0);
    // Writes to an open descriptor from where it stands; close() leaves it open. A write cut
    // short is taken back only where the descriptor is a regular file.
    LineFile(int fd, std::size_t buffered);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Appends text and a line feed; nothing more is written after a failure.
    void write_line(std::string_view text) { write_line(std::initializer_list<std::string_view>{text}); }
    // Appends the parts of a line, one after another, and a line feed.
    void write_line(std::initializer_list<std::string_view> parts);
    // Appends a line of `length` bytes that fill(char*) writes, and a line feed.
    template <typename Fill>
    void write_line_of(std::size_t length, Fill&& fill) {
        if (fd_ < 0 || error_ != 0) return;
        if (held_ + length + 1 > pending_.size()) pending_.resize(held_ + length + 1);
        fill(pending_.data() + held_);
        pending_[held_ + length] = '\n';
        held_ += length + 1;
        if (held_ >= buffered_) flush();
    }
    // Writes the lines held.
    void flush();
    // Writes the lines held and closes the file (later lines go nowhere); error() then holds
    // the first failure.
    void close();
    // The errno of the first failure, or 0.
    int error() const { return error_; }
    bool is_open() const { return fd_ >= 0; }

private:
    // Cuts the file back to the last whole line of a write cut short after `written` bytes.
    void take_back(std::size_t written, std::size_t whole);

    int fd_ = -1;
    bool owned_ = true;  // opened here, and closed here
    int error_ = 0;
    long long size_ = 0;  // bytes of whole lines in a file opened here
    std::size_t buffered_ = 0;
    std::vector<char> pending_;  // whole lines not yet written: the first held_ bytes
    std::size_t held_ = 0;
};

}  // namespace kavron
