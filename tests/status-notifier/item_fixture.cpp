/*
 * Shared helpers for the tray item tests: describe turns events into short text, numbered_pixels
 * and product_spec build the program's tray spec, and TrayTest wires the item to a private bus.
 * SetUp starts the bus, then the fake watcher, then takes the process's session connection and a
 * separate host connection that acts as the panel. create and create_registered build the item
 * with callbacks that record into events_ and menu_clicks_, and the call helpers reach it from the
 * host. TearDown destroys the item before dropping the session connection, then waits for a weak
 * pointer to clear, showing nothing else still holds that connection.
 */
#include "tests/status-notifier/item_fixture.h"

namespace veq::status_notifier::testing {

std::string describe(const shell::TrayEvent& event) {
  using Kind = shell::TrayEvent::Kind;
  using shell::MouseButton;
  // Any kind not named earlier prints as "leave", and any button other than left or right as
  // "middle".
  const char* kind = event.kind == Kind::click          ? "click"
                     : event.kind == Kind::double_click ? "double_click"
                     : event.kind == Kind::enter        ? "enter"
                     : event.kind == Kind::move         ? "move"
                                                        : "leave";
  const char* button = event.button == MouseButton::left    ? "left"
                       : event.button == MouseButton::right ? "right"
                                                            : "middle";
  const char* state = event.state == shell::ButtonState::pressed ? "pressed" : "released";
  return std::string(kind) + " " + button + " " + state;
}

std::vector<std::uint8_t> numbered_pixels(std::uint32_t side) {
  std::vector<std::uint8_t> pixels(std::size_t{side} * side * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Byte i belongs to pixel i/4 at channel i%4, giving 16*pixel + channel + 1 cut to a byte: for
    // side 4, pixel 2 is 33 34 35 36, and pixel 16 would wrap back to 1.
    pixels[i] = static_cast<std::uint8_t>((i / 4) * 16 + i % 4 + 1);
  }
  return pixels;
}

shell::TraySpec product_spec(const std::vector<std::uint8_t>& pixels, std::uint32_t side) {
  shell::TraySpec spec;
  spec.id = "veq-meet-tray";
  spec.icon = shell::AppIcon{ICON_NAME, {shell::RgbaImage{pixels, side, side}}};
  spec.tooltip = "VEQ Meet";
  spec.menu = {{"show", "Ko\xCA\xBBrsatish", true, std::nullopt},
               {"quit", "Chiqish", true, std::nullopt}};
  return spec;
}

void TrayTest::SetUp() {
  // The bus must run before the watcher can connect to it; ASSERT_NO_FATAL_FAILURE ends SetUp if
  // either one failed.
  ASSERT_NO_FATAL_FAILURE(bus_.start());
  ASSERT_NO_FATAL_FAILURE(watcher_.start(bus_));
  glib::ErrorSlot error;
  session_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  ASSERT_TRUE(session_) << error.message();
  // Tests end their bus on purpose; GLib would end the whole process for that.
  g_dbus_connection_set_exit_on_close(session_.get(), FALSE);
  // GObject sets this raw copy to null when the connection is finalized, which is how TearDown
  // tells whether anything still holds it.
  session_alive_ = session_.get();
  g_object_add_weak_pointer(G_OBJECT(session_alive_), reinterpret_cast<gpointer*>(&session_alive_));
  host_ = bus_.connect();
  ASSERT_TRUE(host_);
}

void TrayTest::TearDown() {
  // The item goes first, so its references on the session connection are dropped before ours.
  item_.reset();
  session_.reset();
  // Whatever the item set up must let go of the session connection once the item is gone; the
  // next test also needs a fresh one for its own bus.
  EXPECT_TRUE(run_until([this] { return session_alive_ == nullptr; }))
      << "the session connection is still held after the item is gone";
  // If the connection survived, the weak pointer is removed so GObject does not later write into a
  // finished fixture.
  if (session_alive_) {
    g_object_remove_weak_pointer(G_OBJECT(session_alive_),
                                 reinterpret_cast<gpointer*>(&session_alive_));
  }
}

shell::Expected<std::unique_ptr<StatusNotifierItem>> TrayTest::create(
    const shell::TraySpec& spec, const std::optional<std::string>& icon_theme_path) {
  return StatusNotifierItem::create(
      spec, icon_theme_path,
      [this](const shell::TrayEvent& event) { events_.push_back(describe(event)); },
      [this](const std::string& id) { menu_clicks_.push_back(id); });
}

void TrayTest::create_registered(const shell::TraySpec& spec,
                                 const std::optional<std::string>& icon_theme_path) {
  auto made = create(spec, icon_theme_path);
  ASSERT_TRUE(made) << made.error().message;
  item_ = std::move(*made);
  // Registration reaches the watcher asynchronously, so the main loop runs until it is recorded or
  // run_until gives up.
  ASSERT_TRUE(run_until([this] { return !watcher_.registered().empty(); }))
      << "the item did not register with the watcher";
  // registered() keeps arrival order, so front is the first registration.
  service_ = watcher_.registered().front();
}

glib::GVariantPtr TrayTest::item_property(const char* name) {
  return property(host_.get(), service_, "/StatusNotifierItem", "org.kde.StatusNotifierItem", name);
}

CallResult TrayTest::call_item(const char* method, GVariant* parameters) {
  return call(host_.get(), service_, "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
              parameters);
}

CallResult TrayTest::call_menu(const char* method, GVariant* parameters) {
  const glib::GVariantPtr path = item_property("Menu");
  // With no Menu property there is no path to call; a null reply with this text stands for the
  // failure.
  if (!path) return {nullptr, "the item has no Menu property"};
  // The Menu property holds the object path where the dbusmenu interface lives.
  return call(host_.get(), service_, g_variant_get_string(path.get(), nullptr),
              "com.canonical.dbusmenu", method, parameters);
}

bool TrayTest::name_has_owner(const std::string& name) {
  const auto reply =
      call(host_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
           "NameHasOwner", g_variant_new("(s)", name.c_str()));
  gboolean owned = FALSE;
  // A failed call leaves owned FALSE, so an error reads as no owner.
  if (reply.reply) g_variant_get(reply.reply.get(), "(b)", &owned);
  return owned;
}

}  // namespace veq::status_notifier::testing
