#pragma once

#include <memory>

namespace veq::gio {

class Runtime;

// The signals with which a desktop session, a service manager or a terminal ends a program
// (SIGTERM, SIGHUP, SIGINT) end this one in order, as its own quit does, with status 0. Takes
// them over from the starter, whose handler ends a start at once until the event loop can.
void end_in_order_on_signals(const std::shared_ptr<Runtime>& runtime);

}  // namespace veq::gio
