#pragma once
// Start-up: the resident-manager link, the two queries, the start-up call and the dispatch.

#include <cstdint>

namespace kavron {

class Computer;
class LowMemory;

// The six link words, as read at start and kept for the whole run.
struct ManagerLink {
    std::uint16_t manager_segment = 0;   // 0000:0194
    std::uint16_t hand_back_offset = 0;  // 0000:0196
    std::uint16_t query_offset = 0;      // 0000:0198
    std::uint16_t word_019a = 0;         // read, not used
    std::uint16_t word_019c = 0;         // read, not used
    std::uint16_t startup_offset = 0;    // 0000:019E

    // All six words zero: no manager is resident.
    bool absent() const;
};

// Reads the link words in the order 0196, 0198, 019A, 019C, 019E, 0194.
ManagerLink read_link_words(const LowMemory& low);

// Runs the program from start to its end; always ends by throwing ProgramEnd.
[[noreturn]] void run_program(Computer& computer);

}  // namespace kavron
