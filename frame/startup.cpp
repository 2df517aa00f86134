#include "frame/startup.hpp"

#include <array>
#include <string_view>

#include "console/failure.hpp"
#include "console/runtime.hpp"
#include "frame/computer.hpp"
#include "frame/show_table.hpp"
#include "pc/machine.hpp"
#include "pc/manager/builtin_manager.hpp"
#include "pc/program_end.hpp"

namespace kavron {

namespace {

// Offsets of the program's variables in its data segment, passed to the manager by reference.
namespace variable {
constexpr std::uint16_t query_code = 0x0010;
constexpr std::uint16_t sound_flag = 0x0012;
constexpr std::uint16_t demo_selector = 0x0014;
constexpr std::uint16_t menu_name = 0x0020;        // text descriptor: length, offset
constexpr std::uint16_t menu_name_chars = 0x0030;  // its characters, no terminator
}  // namespace variable

// A far call into the manager; a missing entry is never called: the run ends instead.
void call_manager(Machine& machine, const ManagerLink& link, std::uint16_t entry,
                  std::initializer_list<std::uint16_t> arguments) {
    std::array<std::uint16_t, 4> offsets{};
    std::size_t n = 0;
    for (auto a : arguments) offsets[n++] = a;
    if (!machine.calls.call(machine, link.manager_segment, entry, std::span<const std::uint16_t>(offsets.data(), n)))
        throw ProgramEnd{EndReason::no_manager};
}

// Query call: the manager writes the answer to `code` into the result variable.
std::int16_t query(Machine& machine, const ManagerLink& link, std::int16_t code, std::uint16_t result_variable) {
    DataSegment& data = machine.data;
    data.write_integer(variable::query_code, code);
    call_manager(machine, link, link.query_offset, {variable::query_code, result_variable});
    return data.read_integer(result_variable);
}

// The common exit's hand-back: code 0 and the menu program's name.
void hand_back(Machine& machine, const ManagerLink& link) {
    DataSegment& data = machine.data;
    data.write_integer(variable::query_code, 0);
    for (std::size_t i = 0; i < menu_program.size(); ++i)
        data.write_byte(static_cast<std::uint16_t>(variable::menu_name_chars + i),
                        static_cast<std::uint8_t>(menu_program[i]));
    data.write_word(variable::menu_name, static_cast<std::uint16_t>(menu_program.size()));
    data.write_word(variable::menu_name + 2, variable::menu_name_chars);
    call_manager(machine, link, link.hand_back_offset, {variable::query_code, variable::menu_name});
}

// Runs the show the selector names; any other value goes to the common exit.
[[noreturn]] void dispatch(Runtime& rt) {
    if (const Show* show = show_for_selector(rt.demo_selector())) show->run(rt);
    rt.common_exit();
}

}  // namespace

bool ManagerLink::absent() const {
    return manager_segment == 0 && hand_back_offset == 0 && query_offset == 0 && word_019a == 0 && word_019c == 0 &&
           startup_offset == 0;
}

ManagerLink read_link_words(const LowMemory& low) {
    ManagerLink link;
    link.hand_back_offset = low.read_word(link_address::hand_back_offset);
    link.query_offset = low.read_word(link_address::query_offset);
    link.word_019a = low.read_word(link_address::unused_019a);
    link.word_019c = low.read_word(link_address::unused_019c);
    link.startup_offset = low.read_word(link_address::startup_offset);
    link.manager_segment = low.read_word(link_address::manager_segment);
    return link;
}

void run_program(Computer& computer) {
    Runtime& rt = computer.runtime();
    Machine& machine = computer.machine;
    rt.start_program();
    const ManagerLink link = read_link_words(machine.low);
    if (link.absent()) throw ProgramEnd{EndReason::no_manager};
    rt.set_common_exit([&machine, link] { hand_back(machine, link); });
    try {
        rt.move_cursor(1, 1, 0);
        rt.hide_cursor();
        const std::int16_t sound_flag = query(machine, link, query_code::sound_flag, variable::sound_flag);
        const std::int16_t selector = query(machine, link, query_code::demo_selector, variable::demo_selector);
        rt.set_manager_answers(sound_flag, selector);
        call_manager(machine, link, link.startup_offset, {});
        dispatch(rt);
    } catch (const Failure& failure) {
        rt.end_unhandled(failure);
    }
}

}  // namespace kavron
