#pragma once
// A stand-in for the product's resident manager: it installs its link words in the
// interrupt-vector slots 65h-67h and answers the program's calls from its own settings
// (the command line, or its menu's choice). The one program it knows to start is its
// menu: a hand-back naming the menu program brings the menu back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine.hpp"

namespace kavron {

class Trace;

// Addresses of the six link words, in low memory.
namespace link_address {
inline constexpr std::uint32_t manager_segment = 0x0194;
inline constexpr std::uint32_t hand_back_offset = 0x0196;
inline constexpr std::uint32_t query_offset = 0x0198;
inline constexpr std::uint32_t unused_019a = 0x019A;
inline constexpr std::uint32_t unused_019c = 0x019C;
inline constexpr std::uint32_t startup_offset = 0x019E;
}  // namespace link_address

// What a query call asks.
namespace query_code {
inline constexpr std::int16_t sound_flag = 3;
inline constexpr std::int16_t demo_selector = 4;
}  // namespace query_code

// The name of the menu program: a program hands it back at its end, and the manager starts
// its menu for it.
inline constexpr std::string_view menu_program = "PICKR.EXE";

struct ManagerAnswers {
    std::int16_t sound_flag = 1;     // answer to query 3
    std::int16_t demo_selector = 0;  // answer to query 4
};

class BuiltinManager {
public:
    // Where the manager's code "lives": a high segment, so it is used unsigned.
    static constexpr std::uint16_t segment = 0xC800;
    static constexpr std::uint16_t hand_back_entry = 0x0120;
    static constexpr std::uint16_t query_entry = 0x0240;
    static constexpr std::uint16_t startup_entry = 0x0360;

    BuiltinManager(ManagerAnswers answers, Trace& trace) : answers_(answers), trace_(trace) {}

    // Writes the link words and installs the three entries.
    void install(Machine& machine);

    // The answers for the next program run (the menu's choice); until its hand-back, the
    // menu is not to be started.
    void set_answers(ManagerAnswers answers) {
        answers_ = answers;
        starts_menu_ = false;
    }

    // The last name a program handed back, once one has.
    const std::optional<std::string>& handed_back() const { return handed_back_; }
    // True when the program since set_answers handed back the menu program's name.
    bool starts_menu() const { return starts_menu_; }
    int startup_calls() const { return startup_calls_; }

private:
    void query(Machine& machine, std::span<const std::uint16_t> arguments);
    void startup(Machine& machine, std::span<const std::uint16_t> arguments);
    void hand_back(Machine& machine, std::span<const std::uint16_t> arguments);

    ManagerAnswers answers_;
    Trace& trace_;
    std::optional<std::string> handed_back_;
    bool starts_menu_ = false;
    int startup_calls_ = 0;
};

}  // namespace kavron
