#pragma once

namespace kavron {

class Runtime;

// The Electronic Mail demonstration: the benefit box, the framed description of XeL, then
// the delivery of a letter into the mail slot.
[[noreturn]] void mail_introduction(Runtime& rt);

// The red double-line frame of the description screen, on a cleared screen.
void draw_mail_frame(Runtime& rt);

// Draws line i (1-9) of the letter on the cursor's row, from column 24, in green on black.
void draw_letter_line(Runtime& rt, int i);

// The letter sliding into the mail slot, then the ENTER wait and the way back to the menu.
[[noreturn]] void mail_delivery(Runtime& rt);

}  // namespace kavron
