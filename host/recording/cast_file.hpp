#pragma once
// A terminal cast in asciicast version 2: a JSON header line, then one JSON array a line per
// event, [seconds, "o", text] for what the terminal was sent and [seconds, "i", text] for
// what was typed, each line written whole (a killed run leaves a file that plays), held
// and written several at once until flush(). Times are the program's clock; the header
// holds no date, so the same run gives the same file, and a title naming what was recorded.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/system/line_file.hpp"

namespace kavron {

// A JSON string literal (quotes included) of UTF-8 text; control characters and bytes that
// are not UTF-8 are escaped. append_ adds it to out.
std::string json_text(std::string_view text);
void append_json_text(std::string& out, std::string_view text);

// Seconds with six decimals for a time in microseconds ("12.000345").
std::string cast_seconds(std::int64_t time_us);
void append_cast_seconds(std::string& out, std::int64_t time_us);

class CastFile {
public:
    // Creates the file and writes the header; throws std::runtime_error naming the path and why.
    CastFile(std::string path, int width, int height, std::string_view terminal, std::string_view title);
    CastFile(const CastFile&) = delete;
    CastFile& operator=(const CastFile&) = delete;

    // Output to the terminal at a time; nothing for empty text.
    void output(std::int64_t time_us, std::string_view text) { event(time_us, "o", text); }
    // Input typed at a time; nothing for empty text.
    void input(std::int64_t time_us, std::string_view text) { event(time_us, "i", text); }
    // Writes the lines held: before the program waits, so that a kill then loses nothing.
    void flush() { file_.flush(); }
    // Completes the file; false with the reason when something could not be written.
    bool close(std::string& why_not);

private:
    void event(std::int64_t time_us, std::string_view code, std::string_view text);

    std::string path_;
    LineFile file_;
    std::string line_;  // the event being written, kept for its memory
};

}  // namespace kavron
