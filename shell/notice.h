#pragma once

#include <functional>
#include <string>

namespace veq::shell {

// A short native notice on a window, with one action, that the user can also close. The
// callbacks run on the main thread.
struct Notice {
  std::string text;
  std::string action_label;
  std::function<void()> on_action;
  std::function<void()> on_dismiss;  // the user closed the notice
};

}  // namespace veq::shell
