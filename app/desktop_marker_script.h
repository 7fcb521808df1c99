#pragma once

#include <string_view>

#include "base/identity.h"

namespace veq::app {

// Tells the meeting service's pages, and only them, that they run inside this desktop shell.
// The second member names the kind of shell. Compared on the serialised origin, so scheme, host
// and port must all match.
inline constexpr std::string_view DESKTOP_MARKER_SCRIPT =
    "if(location.origin==='" VEQ_MEET_ORIGIN
    "'){window.veqDesktop={isDesktop:true,isVeqShell:true}}";

}  // namespace veq::app
