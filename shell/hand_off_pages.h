#pragma once

#include "url/url.h"

namespace veq::shell {

// Whether the target is the hand-off page itself, with any query or fragment (or none). Both
// are compared in the parser's serialisation, so spellings that name the same page agree.
bool is_hand_off_target(const url::Url& page, const url::Url& target);

}  // namespace veq::shell
