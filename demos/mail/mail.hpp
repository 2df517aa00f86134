#pragma once

namespace kavron {

class Runtime;

[[noreturn]] void mail_introduction(Runtime& rt);

}  // namespace kavron
