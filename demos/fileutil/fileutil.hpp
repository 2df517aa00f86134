#pragma once
// The File Utility demonstration: a chain of scenes, each drawing on what the one before it
// left and then running the next; the last, send_marked_files, ends at the common exit.

namespace kavron {

class Runtime;

// The file cabinet with its BENEFIT box and the COPY command, then the movie prompt.
[[noreturn]] void file_utility_intro(Runtime& rt);

// The File Utility screen: the highlight walks the first menu, then the second to To User.
[[noreturn]] void menu_bar_tour(Runtime& rt);

// The user table: the highlight walks to Marisa Dolan, the receiving user.
[[noreturn]] void receiving_user_selection(Runtime& rt);

// The program table: walks to Vela-Write, then to the source directory; an ENTER wait.
[[noreturn]] void program_selection(Runtime& rt);

// The file list: the highlight walks down it and three files are marked; an ENTER wait.
[[noreturn]] void file_marking(Runtime& rt);

}  // namespace kavron
