#include "console/failure.hpp"

namespace kavron {

std::string_view failure_message(int code) {
    switch (code) {
        case 5: return "Illegal function call";
        case 52: return "Bad file number";
        case 55: return "File already open";
        case 57: return "Device I/O Error";
        case 61: return "Disk full";
        case 64: return "Bad file name";
        case 67: return "Too many files";
        case 70: return "Permission Denied";
        case 71: return "Disk not Ready";
        case 72: return "Disk-media error";
        default: return "Unprintable error";
    }
}

}  // namespace kavron
