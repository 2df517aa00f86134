#pragma once
// The PC of one run, wired together: the display adapter, the keyboard, low memory with the
// resident manager installed, and the runtime the scripts use over them. The program and
// the tests build it the same way; the host gives the clock, the front end, the trace, the
// sound player and the drive.

#include <optional>

#include "console/runtime.hpp"
#include "pc/display.hpp"
#include "pc/keyboard.hpp"
#include "pc/manager/builtin_manager.hpp"
#include "pc/manager/machine.hpp"

namespace kavron {

// What the host lends a computer; all of it outlives the computer.
struct ComputerParts {
    Clock& clock;
    FrontEnd& front_end;
    Trace& trace;
    SoundPlayer& player;
    SoundRecorder* recorder = nullptr;  // null: the sound is not recorded
    Drive* drive = nullptr;             // null: drive A: is never ready
};

struct ComputerSettings {
    bool monochrome = false;                // the monochrome adapter (text memory at B000)
    std::optional<ManagerAnswers> manager;  // the built-in manager's answers; none: no manager
    RuntimeSettings runtime;
};

class Computer {
public:
    Computer(ComputerParts parts, ComputerSettings settings);
    Computer(const Computer&) = delete;
    Computer& operator=(const Computer&) = delete;

    Trace& trace;
    Display display;
    Keyboard keyboard;
    Machine machine;
    std::optional<BuiltinManager> manager;  // installed in machine when present
    Runtime runtime;
};

// What runs between start and end: the program's start-up and dispatch, or a test's scene.
using ProgramRun = void (*)(Computer& computer);

}  // namespace kavron
