#include "shell-gtk/activation_token.h"

#include <mutex>
#include <utility>

namespace veq::gtk {

namespace {

std::mutex token_mutex;
std::optional<std::string> pending_token;

}  // namespace

void offer_activation_token(std::string token) {
  std::lock_guard lock(token_mutex);
  pending_token = std::move(token);
}

std::optional<std::string> take_activation_token() {
  std::lock_guard lock(token_mutex);
  return std::exchange(pending_token, std::nullopt);
}

void add_launcher_activation_token(GVariantBuilder* platform_data) {
  for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* token = g_getenv(variable);
    // A token that is no UTF-8 cannot be a string of the platform data; it is dropped.
    if (!token || !*token || !g_utf8_validate(token, -1, nullptr)) continue;
    g_variant_builder_add(platform_data, "{sv}", "activation-token", g_variant_new_string(token));
    return;
  }
}

}  // namespace veq::gtk
