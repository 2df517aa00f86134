#pragma once
// Drive A: as the operating system's file services offer it: delete, create, write records,
// close. Failures come back as the PC's disk codes (see failure_codes.hpp), never as a
// question to the user.

#include <cstdint>
#include <span>
#include <string>

#include "pc/failure_codes.hpp"

namespace kavron {

// What a drive call returns when it succeeds.
inline constexpr int disk_ok = 0;

class Drive {
public:
    virtual ~Drive() = default;
    // Deletes any file of that name (a link itself, never its target) and creates it empty.
    // On success sets handle and returns 0; otherwise returns the code.
    virtual int create(const std::string& name, int& handle) = 0;
    // Writes bytes at offset of the open file.
    virtual int write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Cuts the open file to size bytes.
    virtual int truncate(int handle, std::int64_t size) = 0;
    // Closes the open file.
    virtual int close(int handle) = 0;
};

}  // namespace kavron
