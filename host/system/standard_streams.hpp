#pragma once
// Standard input, output and error as the program expects them to be there.

#include <string_view>

namespace kavron {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later takes one of them (a message would land in a trace file).
void open_missing_standard_streams();

// Writes bytes whole to standard output; 0, or the errno of the write that failed (a closed
// pipe gives EPIPE only where SIGPIPE is ignored).
int write_standard_output(std::string_view bytes);

}  // namespace kavron
