/*
 * Drops the target's query and fragment, then compares the serialisations of both URLs.
 */
#include "shell/hand_off_pages.h"

namespace veq::shell {

bool is_hand_off_target(const url::Url& page, const url::Url& target) {
  url::Url bare = target;
  bare.set_search("");
  bare.set_hash("");
  return bare.href() == page.href();
}

}  // namespace veq::shell
