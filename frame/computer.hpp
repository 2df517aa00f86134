#pragma once
// The PC wired together: the display adapter, the keyboard, low memory with the resident
// manager installed, and the runtime the scripts use over them. The PC lasts for the whole
// process; each program run (a show, the built-in manager's menu) gets a fresh runtime, so
// it starts with its own console, sound queue, files and error trap, while the display, the
// keyboard's type-ahead buffer and low memory carry over. The program and the tests build
// it the same way; the host gives the clock, the front end, the trace, the sound player and
// the drive.

#include <optional>

#include "console/runtime.hpp"
#include "pc/display.hpp"
#include "pc/keyboard.hpp"
#include "pc/machine.hpp"
#include "pc/manager/builtin_manager.hpp"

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

    // The runtime of the program run now (the first one is made with the computer).
    Runtime& runtime() { return *runtime_; }
    // Ends the life of the current runtime and makes a fresh one for the next program run;
    // the screen still shows what the last run left until the new run draws.
    Runtime& fresh_runtime();
    // The same, with the run's waits and keys going through another front end (attract
    // mode's viewer, which stands in front of the host's).
    Runtime& fresh_runtime(FrontEnd& front_end);

    Clock& clock() { return platform_.clock; }
    // The host's front end.
    FrontEnd& front_end() { return platform_.front_end; }

private:
    Platform platform_;
    RuntimeSettings runtime_settings_;
    std::optional<Runtime> runtime_;
};

// What runs between start and end: the program's start-up and dispatch, or a test's scene.
using ProgramRun = void (*)(Computer& computer);

}  // namespace kavron
