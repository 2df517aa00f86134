#pragma once
// A file written a whole line at a time, for the files other programs read line by line
// (the trace, the terminal cast): each line goes out in one write as soon as it is made,
// and a write cut short (a full disk, a size limit) is taken back, so that the file ends
// with a whole line whatever happens to the program, a kill included.

#include <string>
#include <string_view>

namespace kavron {

class LineFile {
public:
    // Creates the file, or empties it; error() says when it could not.
    explicit LineFile(const std::string& path);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Appends text and a line feed; nothing more is written after a failure.
    void write_line(std::string_view text);
    // Closes the file (later lines go nowhere); error() then holds the first failure.
    void close();
    // The errno of the first failure, or 0.
    int error() const { return error_; }
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    int error_ = 0;
    long long size_ = 0;  // bytes of whole lines in the file
};

}  // namespace kavron
