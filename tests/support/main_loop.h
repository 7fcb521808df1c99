#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>

#include "base/glib_ptr.h"

namespace veq::testing {

using namespace std::chrono_literals;

// Runs the default main context until `done` holds; false when the time ran out first.
bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s);

// Runs the default main context for a while, to let anything still queued happen.
void settle(std::chrono::milliseconds time = 200ms);

struct CallResult {
  glib::GVariantPtr reply;  // null on failure
  std::string error;
};

// A method call that waits for its reply while the main context runs: the item answers from
// the same main context, so a blocking call would never see the answer.
CallResult call(GDBusConnection* connection, const std::string& destination, const char* path,
                const char* interface, const char* method, GVariant* parameters);

// One property of an object, unwrapped; null when it cannot be read.
glib::GVariantPtr property(GDBusConnection* connection, const std::string& destination,
                           const char* path, const char* interface, const char* name);

}  // namespace veq::testing
