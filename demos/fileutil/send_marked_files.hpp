#pragma once

namespace kavron {

class Runtime;

// The last scene of the File Utility: three cycles writing A:JUNK, each erasing one mark,
// with disk failures shown and retried; then "Finished!" and the way back to the menu.
[[noreturn]] void send_marked_files(Runtime& rt);

// The error trap's handler for the cycles: a plain message, ENTER, then the failed step again.
[[noreturn]] void disk_error_handler(Runtime& rt);

}  // namespace kavron
