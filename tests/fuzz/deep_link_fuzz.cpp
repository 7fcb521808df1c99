// libFuzzer target for the veqmeet: link router, driven through the in-memory shell. The input
// is a link and the address the main window shows (one of a few typical ones, or free text).
// Whatever they are, the router may only navigate to service addresses of its three kinds,
// never away from a meeting, at most once, and may touch nothing but the main window.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navigation/deep_link_router.h"
#include "navigation/meet_addresses.h"
#include "tests/support/fake_runtime.h"

namespace {

using veq::testing::FakeRuntime;
using veq::testing::FakeWindow;
using veq::url::Url;
using Op = FakeWindow::Operation;

[[noreturn]] void fail(const char* what, std::string_view link, std::string_view current,
                       std::string_view detail) {
  std::fprintf(stderr, "%s\n  link:    \"%.*s\"\n  current: \"%.*s\"\n  detail:  \"%.*s\"\n", what,
               static_cast<int>(link.size()), link.data(), static_cast<int>(current.size()),
               current.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

std::string origin() { return std::string(veq::navigation::MEET_ORIGIN); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::array<std::string, 7> CURRENT = {
      "veqapp://localhost/",
      origin() + "/dashboard",
      origin() + "/desktop/connect",
      origin() + "/desktop/connect?next=%2Fmeeting%2Fx",
      origin() + "/meeting/abc-defg-hij?client=desktop&join=1",
      "https://elsewhere.example/desktop/connect",
      "http://" + std::string(veq::navigation::MEET_HOST) + "/desktop/connect",
  };
  // First byte: which current address; past the table, the text after the first newline is it.
  const std::uint8_t choice = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view link_text = rest;
  std::optional<std::string> current_text;
  if (choice < CURRENT.size()) {
    current_text = CURRENT[choice];
  } else if (const auto newline = rest.find('\n'); newline != std::string_view::npos) {
    link_text = rest.substr(0, newline);
    current_text = std::string(rest.substr(newline + 1));
  }

  const auto link = Url::parse(link_text);
  if (!link) return 0;
  std::optional<Url> current;
  if (current_text) current = Url::parse(*current_text);
  const std::string current_shown = current ? current->href() : "<none>";

  auto runtime = std::make_shared<FakeRuntime>();
  auto main = runtime->add_window("main", current);
  auto other = runtime->add_window("other", current);
  // Odd choices make the window refuse to navigate, as a web view that is gone would.
  if (choice & 1) main->fail(Op::navigate, "the web view is gone");
  veq::navigation::handle_deep_link(runtime->handle(), *link);

  if (!other->operations().empty()) fail("another window touched", link_text, current_shown, "");
  if (!runtime->browser_opens().empty()) {
    fail("the browser opened", link_text, current_shown, runtime->browser_opens().front().href());
  }
  if (!runtime->exit_requests().empty()) fail("exit requested", link_text, current_shown, "");

  const auto& operations = main->operations();
  const std::vector<Op> forward = {Op::unminimize, Op::show, Op::set_focus};
  const std::vector<Op> navigate_forward = {Op::navigate, Op::unminimize, Op::show, Op::set_focus};
  if (!operations.empty() && operations != forward && operations != navigate_forward) {
    fail("operations out of order", link_text, current_shown, "");
  }
  if (!operations.empty() && link->scheme() != "veqmeet") {
    fail("acted on a link of another scheme", link_text, current_shown, link->scheme());
  }
  if (operations.empty() || operations.front() != Op::navigate) return 0;

  // Navigations are recorded only when they could be posted; a refusing web view records none.
  if (main->navigations().size() > 1)
    fail("more than one navigation", link_text, current_shown, "");
  if (!current) fail("navigated without knowing the current address", link_text, current_shown, "");
  if (veq::navigation::room_path_code(*current)) {
    fail("navigated away from a meeting", link_text, current_shown, "");
  }
  if (main->navigations().empty()) return 0;
  const Url& to = main->navigations().front();
  if (!veq::navigation::is_allowed_meet_url(to)) {
    fail("navigated outside the service", link_text, current_shown, to.href());
  }
  const std::string_view path = to.path();
  if (!path.starts_with("/meeting/") && path != "/desktop/connect" && path != "/desktop/finish") {
    fail("navigated to a page of another kind", link_text, current_shown, to.href());
  }
  if (path == "/desktop/finish" &&
      (!veq::navigation::is_allowed_meet_url(*current) || current->path() != "/desktop/connect")) {
    fail("sign-in finished outside the connect page", link_text, current_shown, to.href());
  }
  return 0;
}
