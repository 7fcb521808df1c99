#pragma once

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "shell-linux/status-notifier/status_notifier_item.h"
#include "shell/tray.h"
#include "tests/status-notifier/fake_watcher.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_bus.h"

namespace veq::status_notifier::testing {

// The tests' own session bus and main loop.
using namespace std::chrono_literals;
using veq::testing::call;
using veq::testing::CallResult;
using veq::testing::property;
using veq::testing::run_until;
using veq::testing::settle;

// "click left released" and the like, so that failures read well.
std::string describe(const shell::TrayEvent& event);

// A square RGBA image whose bytes all differ within each pixel: pixel i is
// R = 16i+1, G = 16i+2, B = 16i+3, A = 16i+4 (wrapping past 255).
std::vector<std::uint8_t> numbered_pixels(std::uint32_t side);

inline constexpr const char* ICON_NAME = "uz.veq.MeetDesktop";

// The program's tray: id, tooltip, the two menu items, and an icon named ICON_NAME with one
// image of these pixels.
shell::TraySpec product_spec(const std::vector<std::uint8_t>& pixels, std::uint32_t side);

// A private session bus with a watcher and a panel-side connection ("host"); the item under
// test lives on the process's session connection, as in the program.
class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  shell::Expected<std::unique_ptr<StatusNotifierItem>> create(
      const shell::TraySpec& spec, const std::optional<std::string>& icon_theme_path = {});
  // Creates the item and waits until the watcher has heard of it; its name goes to service_.
  void create_registered(const shell::TraySpec& spec,
                         const std::optional<std::string>& icon_theme_path = {});

  glib::GVariantPtr item_property(const char* name);
  CallResult call_item(const char* method, GVariant* parameters);
  CallResult call_menu(const char* method, GVariant* parameters);
  bool name_has_owner(const std::string& name);

  PrivateBus bus_;
  FakeWatcher watcher_;
  glib::GObjectPtr<GDBusConnection> session_;
  GDBusConnection* session_alive_ = nullptr;  // cleared by GObject when the connection goes
  glib::GObjectPtr<GDBusConnection> host_;
  std::vector<std::uint8_t> icon_pixels_ = numbered_pixels(4);
  std::unique_ptr<StatusNotifierItem> item_;
  std::string service_;
  std::vector<std::string> events_;
  std::vector<std::string> menu_clicks_;
};

}  // namespace veq::status_notifier::testing
