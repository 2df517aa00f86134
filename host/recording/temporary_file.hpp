#pragma once
// A file written under a temporary name beside the one it replaces (".NAME.N.tmp") and
// renamed to it once whole, so that the name never holds part of a file: a run that is
// killed, or a disk that fills up, leaves the old file (or none) under it. Through a link,
// the file the link names is the one replaced.

#include <string>
#include <string_view>

namespace kavron {

class TemporaryFile {
public:
    // Creates the temporary file, empty, under a name no other run is using. Throws
    // std::runtime_error "cannot write <what> <path>: <reason>" when it cannot, also when path
    // names a directory or anything else that is not a regular file.
    TemporaryFile(const std::string& path, const std::string& what);
    // Removes the temporary file unless it was put in place.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Its name, and the descriptor it is open on for writing (-1 once closed).
    const std::string& name() const { return name_; }
    int fd() const { return fd_; }
    // Closes the descriptor; the errno of a failure, or 0.
    int close();
    // Closes it and renames it to the file it replaces; the errno of a failure, or 0 (after a
    // failure it is removed).
    int put_in_place();

private:
    std::string target_;  // the file replaced
    std::string name_;
    int fd_ = -1;
    bool placed_ = false;
};

// True when entry is a temporary name TemporaryFile gives a file called name.
bool is_temporary_name(std::string_view entry, std::string_view name);

// The file a path names for replacing: the path itself, or the file its links name.
std::string replaced_file(const std::string& path);

}  // namespace kavron
