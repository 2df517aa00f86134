#pragma once
// Files as the scripts use them: output files by number, each with a 128-byte record buffer,
// on drive A:. Every disk attempt (an open, a record written, a close) is numbered from 1
// in the order it happens, may be made to fail by the fault plan, and is traced.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kavron {

class Drive;
class Trace;

// Attempt number -> the code that attempt fails with.
using DiskFaults = std::map<long, int>;

// Parses "N:CODE,N:CODE,..." (codes 57, 61, 67, 70, 71, 72); throws std::invalid_argument.
DiskFaults parse_disk_faults(std::string_view text);

inline constexpr std::size_t record_bytes = 128;

// One open output file: its host handle and its record buffer.
class FileBuffer {
public:
    explicit FileBuffer(int handle) : handle_(handle) {}
    int handle() const { return handle_; }
    // Appends as many bytes as the record has room for; returns how many.
    std::size_t append(std::string_view bytes);
    bool full() const { return used_ == record_bytes; }
    // The whole record, zero bytes included.
    const std::array<std::uint8_t, record_bytes>& record() const { return record_; }
    // Offset of this record in the file.
    std::int64_t offset() const { return static_cast<std::int64_t>(records_written_ * record_bytes); }
    // The record went to the disk: start the next one, all zeros.
    void next_record();
    // Appends the end-of-text byte once; a retried close does not add a second.
    void mark_end();

private:
    int handle_;
    std::array<std::uint8_t, record_bytes> record_{};
    std::size_t used_ = 0;
    std::size_t records_written_ = 0;
    bool end_marked_ = false;
};

class Files {
public:
    // drive may be null: then every attempt finds the drive not ready.
    Files(Drive* drive, Trace& trace, DiskFaults faults = {});

    // Deletes and creates the named file on drive A: ("A:JUNK") as output file number.
    void open_for_output(std::string_view name, int number);
    // Appends text, CR and LF to the record buffer; a full buffer goes to the disk.
    void write_line(int number, std::string_view text);
    // Appends character 26, writes the whole record, closes. Nothing for a number not open.
    void close_file(int number);
    // At the end of the program: every open file written and closed, failures ignored.
    void close_all();

    bool is_open(int number) const { return open_.contains(number); }

private:
    // Numbers the next attempt and returns the code the fault plan gives it (0: none).
    int begin_attempt();
    // Traces an attempt's outcome; throws Failure for a non-zero code.
    void end_attempt(std::string_view op, int code);
    // Writes the buffer's record as one attempt.
    void write_record(FileBuffer& file);

    Drive* drive_;
    Trace& trace_;
    DiskFaults faults_;
    long attempts_ = 0;
    std::map<int, FileBuffer> open_;
};

// The host file name of a drive A: name ("A:JUNK" -> "JUNK"), or nothing when the name is
// not a plain 8.3 name on drive A:.
std::optional<std::string> drive_a_file_name(std::string_view name);

}  // namespace kavron
