#include "frame/unhandled.hpp"

#include <string>

#include "console/failure.hpp"
#include "console/runtime.hpp"
#include "platform/program_end.hpp"

namespace kavron {

void end_unhandled(Runtime& rt, const Failure& failure) {
    // The message goes through the screen model directly: printing it must not fail again.
    Screen& screen = rt.screen();
    std::string message = std::string(failure_message(failure.code)) + " in line " +
                          std::to_string(rt.step());
    screen.print_line();
    screen.print_line(message);
    screen.print_line();
    rt.trace().write("failure", {{"code", failure.code}, {"line", rt.step()}});
    throw ProgramEnd{EndReason::unhandled, 0, message};
}

}  // namespace kavron
