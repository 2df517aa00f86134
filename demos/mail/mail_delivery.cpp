#include "console/runtime.hpp"
#include "demos/mail/mail.hpp"

namespace kavron {

void mail_delivery(Runtime& rt) { rt.common_exit(); }

}  // namespace kavron
