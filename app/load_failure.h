#pragma once

#include <optional>
#include <string_view>

#include "app/window_notices.h"
#include "shell/app_handle.h"
#include "shell/setup.h"
#include "shell/window.h"

namespace veq::app {

// What the notice says about a load that failed; nothing for a load stopped on purpose.
std::optional<std::string_view> load_failure_text(shell::LoadError error);

// A load of a page of the service that failed: the window goes back to the launcher (or stays
// on it as it was, when the load started there), where a notice says what went wrong and
// offers to load the same address again. A load stopped on purpose, or one of an address that
// is not the service's, changes nothing.
void handle_load_failure(const shell::AppHandle& app, WindowNotices& notices, shell::Window& window,
                         const shell::LoadFailure& failure);

}  // namespace veq::app
