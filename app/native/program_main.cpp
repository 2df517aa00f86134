// The whole program with its command line, read by CLI11: the native program's, never the
// page's (which reads its address, app/page_options.cpp).

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "app/messages.hpp"
#include "app/options.hpp"
#include "app/program.hpp"
#include "host/system/standard_streams.hpp"

namespace kavron {

namespace {

constexpr int status_environment = 1;

}  // namespace

int program_main(int argc, const char* const* argv, const LiveHost& host, ProgramRun run) {
    open_missing_standard_streams();
    // The help and the version, written whole: a write that fails is said, as coreutils do,
    // and a closed pipe ends the program as SIGPIPE would.
    std::ostringstream out;
    ParsedOptions parsed = parse_options(argc, argv, out, std::cerr);
    if (const std::string text = out.str(); !text.empty()) {
        if (const int error = write_standard_output(text); error != 0) {
            if (error == EPIPE) return 128 + SIGPIPE;
            complain(STDERR_FILENO, std::string("cannot write to standard output: ") + std::strerror(error));
            return status_environment;
        }
    }
    if (!parsed.options) return parsed.exit_status;
    return run_with_options(*parsed.options, host, run);
}

}  // namespace kavron
