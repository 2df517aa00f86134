#include "pc/program_end.hpp"

namespace kavron {

std::string_view end_reason_name(EndReason reason) {
    switch (reason) {
        case EndReason::common_exit: return "common_exit";
        case EndReason::break_key: return "break";
        case EndReason::unhandled: return "unhandled";
        case EndReason::script_end: return "script_end";
        case EndReason::quit: return "quit";
        case EndReason::signal: return "signal";
        case EndReason::no_manager: return "no_manager";
        case EndReason::menu_exit: return "menu_exit";
        case EndReason::taken_over: return "taken_over";
        case EndReason::moved_on: return "moved_on";
        case EndReason::write_error: return "write_error";
        case EndReason::menu_key: return "menu_key";
        case EndReason::kiosk_idle: return "kiosk_idle";
    }
    return "unknown";
}

}  // namespace kavron
