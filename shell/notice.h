#pragma once

#include <functional>
#include <string>

namespace veq::shell {

// A short native notice on a window, with one action or none, that the user can also close. The
// callbacks run on the main thread.
struct Notice {
  std::string text;
  std::string action_label;  // empty: the notice has no action, only its close
  std::function<void()> on_action;
  std::function<void()> on_dismiss;  // the user closed the notice
};

}  // namespace veq::shell
