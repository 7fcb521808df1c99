/*
 * Keeps at most one pending activation token behind a mutex, so any thread may offer or take it.
 */
#include "shell-linux/gio/activation_token.h"

#include <mutex>
#include <utility>

namespace veq::gio {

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
  // Each token is handed out once; a later take finds nothing until a new offer.
  return std::exchange(pending_token, std::nullopt);
}

}  // namespace veq::gio
