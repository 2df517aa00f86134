#include "frame/computer.hpp"

namespace kavron {

namespace {

// Low memory as the BIOS leaves it: the equipment word names the display adapter.
Machine& with_equipment_word(Machine& machine, bool monochrome) {
    machine.low.write_word(equipment_word_address, equipment_word(monochrome));
    return machine;
}

}  // namespace

Computer::Computer(ComputerParts parts, ComputerSettings settings)
    : trace(parts.trace),
      display(settings.monochrome),
      platform_{
          display,     keyboard,     parts.clock,    parts.front_end, with_equipment_word(machine, settings.monochrome),
          parts.trace, parts.player, parts.recorder, parts.drive},
      runtime_settings_(std::move(settings.runtime)) {
    runtime_.emplace(platform_, runtime_settings_);
    if (settings.manager) {
        manager.emplace(*settings.manager, parts.trace);
        manager->install(machine);
    }
}

Runtime& Computer::fresh_runtime() {
    runtime_.reset();
    return runtime_.emplace(platform_, runtime_settings_);
}

Runtime& Computer::fresh_runtime(FrontEnd& front_end) {
    runtime_.reset();
    const Platform& p = platform_;
    return runtime_.emplace(
        Platform{p.display, p.keyboard, p.clock, front_end, p.machine, p.trace, p.player, p.recorder, p.drive},
        runtime_settings_);
}

}  // namespace kavron
