#pragma once
// The failure codes of the PC's runtime and the messages it prints for them: one table.
// The operating system's file services report disk trouble with the disk codes among them.

#include <array>
#include <string_view>

namespace kavron {

namespace failure {
inline constexpr int illegal_function_call = 5;  // a value out of range
inline constexpr int bad_file_number = 52;
inline constexpr int file_already_open = 55;
inline constexpr int device_io = 57;  // a write failed for another reason
inline constexpr int disk_full = 61;  // no room for the record
inline constexpr int bad_file_name = 64;
inline constexpr int too_many_files = 67;   // no directory entry free to create the file
inline constexpr int write_protected = 70;  // printed as "Permission Denied"
inline constexpr int not_ready = 71;        // no diskette, or the door open
inline constexpr int media = 72;            // any other disk failure
}  // namespace failure

struct FailureKind {
    int code;
    std::string_view message;  // printed when no handler takes the failure
    bool disk;                 // a code the drive itself reports
};

inline constexpr std::array<FailureKind, 10> failure_kinds{{
    {failure::illegal_function_call, "Illegal function call", false},
    {failure::bad_file_number, "Bad file number", false},
    {failure::file_already_open, "File already open", false},
    {failure::device_io, "Device I/O Error", true},
    {failure::disk_full, "Disk full", true},
    {failure::bad_file_name, "Bad file name", false},
    {failure::too_many_files, "Too many files", true},
    {failure::write_protected, "Permission Denied", true},
    {failure::not_ready, "Disk not Ready", true},
    {failure::media, "Disk-media error", true},
}};

// The message for a code; codes outside the table are "Unprintable error".
constexpr std::string_view failure_message(int code) {
    for (const FailureKind& kind : failure_kinds)
        if (kind.code == code) return kind.message;
    return "Unprintable error";
}

// True for the codes a disk attempt can fail with.
constexpr bool is_disk_code(int code) {
    for (const FailureKind& kind : failure_kinds)
        if (kind.code == code) return kind.disk;
    return false;
}

}  // namespace kavron
