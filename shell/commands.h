#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app_handle.h"
#include "shell/expected.h"
#include "shell/window.h"

namespace veq::shell {

// An application command that pages may call through the script bridge. The bridge decodes the
// named text arguments, in the order given, and answers a missing or non-text one itself. The
// command runs on a worker thread; success reaches the page as null, an error as its text.
struct CommandSpec {
  std::string name;
  std::vector<std::string> text_arguments;
  std::function<Status(AppHandle app, Window& caller, const std::vector<std::string>& arguments)>
      run;
};

}  // namespace veq::shell
