#pragma once
// The Install demonstration: the introduction, the boxes, the tunes and the endless
// transfer animation, left through the common exit by any key.

namespace kavron {

class Runtime;

// The whole demonstration; never returns.
[[noreturn]] void run_install_demo(Runtime& rt);

// The benefit box, the explanation, the application boxes and the product box, with the
// two key waits between them. Leaves the colour 12 on 0.
void show_install_introduction(Runtime& rt);

// The VELARITE and VELACALC boxes at the left edge. Leaves the colour 10 on 0.
void draw_application_boxes(Runtime& rt);

// The KAVRON box in columns 16 to 22, open at rows 9 and 16. Leaves the colour 12 on 0.
void draw_product_box(Runtime& rt);

}  // namespace kavron
