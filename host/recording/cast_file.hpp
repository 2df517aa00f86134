#pragma once
// A terminal cast in asciicast version 2: a JSON header line, then one JSON array a line per
// event, [seconds, "o", text] for what the terminal was sent and [seconds, "i", text] for
// what was typed, each line written whole (a killed run leaves a file that plays), held
// and written several at once until flush(). Times are the program's clock; the header
// holds no date, so the same run gives the same file, and a title naming what was recorded.
// An animation sends the same few frames again and again: each is escaped once, and its
// JSON kept for the next time it comes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

    // Output to the terminal at a time; nothing for empty text. frame_id: a number the text
    // is known by, given again only with the same text (ScreenEncoder::frame_id), so that
    // its JSON made once serves each time; 0 for none.
    void output(std::int64_t time_us, std::string_view text, std::uint64_t frame_id = 0) {
        event(time_us, 'o', text, frame_id);
    }
    // Input typed at a time; nothing for empty text.
    void input(std::int64_t time_us, std::string_view text) { event(time_us, 'i', text, 0); }
    // Writes the lines held: before the program waits, so that a kill then loses nothing.
    void flush() { file_.flush(); }
    // Completes the file; false with the reason when something could not be written.
    bool close(std::string& why_not);

private:
    // A frame's JSON, kept by its frame_id (and its text's length, to be sure).
    struct Escaped {
        std::uint64_t frame_id = 0;  // 0: none
        std::size_t text_length = 0;
        std::string json;
    };
    static constexpr std::size_t frames_kept = 1024;

    void event(std::int64_t time_us, char code, std::string_view text, std::uint64_t frame_id);
    // The text's JSON string literal: the one kept for the frame, or escaped now (and kept).
    std::string_view escaped(std::string_view text, std::uint64_t frame_id);

    std::string path_;
    LineFile file_;
    std::vector<Escaped> escaped_;  // by frame_id % frames_kept, made at the first frame
    std::string json_;              // a text escaped and not kept, kept for its memory
    // The start of an event's line up to its text ("[12.000345, \"o\", "), kept for the
    // seconds it holds: the microseconds are written at head_micro_.
    std::array<char, 40> head_{};
    std::int64_t head_seconds_ = -1;
    std::size_t head_micro_ = 0;
};

}  // namespace kavron
