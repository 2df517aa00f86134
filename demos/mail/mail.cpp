#include "demos/mail/mail.hpp"

#include "console/runtime.hpp"

namespace kavron {

void mail_introduction(Runtime& rt) { rt.common_exit(); }

}  // namespace kavron
