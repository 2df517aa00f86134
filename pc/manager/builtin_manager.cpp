#include "pc/manager/builtin_manager.hpp"

#include <stdexcept>

#include "pc/trace.hpp"

namespace kavron {

void BuiltinManager::install(Machine& machine) {
    machine.low.write_word(link_address::manager_segment, segment);
    machine.low.write_word(link_address::hand_back_offset, hand_back_entry);
    machine.low.write_word(link_address::query_offset, query_entry);
    machine.low.write_word(link_address::unused_019a, segment);
    machine.low.write_word(link_address::unused_019c, 0x0480);
    machine.low.write_word(link_address::startup_offset, startup_entry);
    machine.calls.install(segment, query_entry, [this](Machine& m, auto args) { query(m, args); });
    machine.calls.install(segment, startup_entry, [this](Machine& m, auto args) { startup(m, args); });
    machine.calls.install(segment, hand_back_entry, [this](Machine& m, auto args) { hand_back(m, args); });
}

void BuiltinManager::query(Machine& machine, std::span<const std::uint16_t> arguments) {
    if (arguments.size() != 2) throw std::logic_error("query call takes two arguments");
    std::int16_t code = machine.data.read_integer(arguments[0]);
    std::int16_t result = machine.data.read_integer(arguments[1]);
    if (code == query_code::sound_flag) result = answers_.sound_flag;
    if (code == query_code::demo_selector) result = answers_.demo_selector;
    machine.data.write_integer(arguments[1], result);
    trace_.write("query", {{"code", code}, {"result", result}});
}

void BuiltinManager::startup(Machine&, std::span<const std::uint16_t> arguments) {
    if (!arguments.empty()) throw std::logic_error("start-up call takes no arguments");
    ++startup_calls_;
    trace_.write("startup");
}

void BuiltinManager::hand_back(Machine& machine, std::span<const std::uint16_t> arguments) {
    if (arguments.size() != 2) throw std::logic_error("hand-back call takes two arguments");
    std::int16_t code = machine.data.read_integer(arguments[0]);
    // A text argument is a descriptor: length, then the offset of the characters.
    std::uint16_t length = machine.data.read_word(arguments[1]);
    std::uint16_t characters = machine.data.read_word(static_cast<std::uint16_t>(arguments[1] + 2));
    std::string name;
    for (std::uint16_t i = 0; i < length; ++i)
        name += static_cast<char>(machine.data.read_byte(static_cast<std::uint16_t>(characters + i)));
    handed_back_ = name;
    starts_menu_ = name == menu_program;
    trace_.write("hand_back", {{"code", code}, {"name", name}, {"length", length}});
}

}  // namespace kavron
