/*
 * Tests the tray's status notifier item over a private bus with a fake watcher, set up by the
 * TrayTest fixture. Most tests first call `create_registered` with a product spec. They then act
 * as a status bar would, reading properties and calling methods through `host_`, a connection
 * separate from the item's `session_`, and check the events, menu clicks and activation tokens the
 * item reports. Other cases change the watcher or the bus, or destroy the item, and check what is
 * left on the bus.
 */
#include <unistd.h>

#include <functional>
#include <regex>

#include "tests/tray/tray_fixture.h"

namespace veq::gtk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST_F(TrayTest, RegistersWithTheWatcherUnderAnItemNameOfTheSessionConnection) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  // The expected name is the fixed prefix, this process id, then a decimal counter.
  EXPECT_TRUE(std::regex_match(service_, std::regex("org\\.kde\\.StatusNotifierItem-" +
                                                    std::to_string(getpid()) + "-[0-9]+")))
      << service_;
  // The bus daemon names the connection that owns the item name; it must be the item's own session
  // connection.
  const auto owner =
      call(host_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
           "GetNameOwner", g_variant_new("(s)", service_.c_str()));
  ASSERT_TRUE(owner.reply) << owner.error;
  const gchar* unique = nullptr;
  g_variant_get(owner.reply.get(), "(&s)", &unique);
  EXPECT_STREQ(unique, g_dbus_connection_get_unique_name(session_.get()));
}

TEST_F(TrayTest, PropertiesDescribeAPlainActiveIconThatIsNoMenu) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  const struct {
    const char* name;
    const char* expected;  // GVariant text format, types spelled out where they are not implied
  } cases[] = {
      {"Category", "'ApplicationStatus'"},
      {"Id", "'veq-meet-tray'"},
      {"Title", "'VEQ Meet'"},
      {"Status", "'Active'"},
      {"WindowId", "0"},
      {"IconName", "''"},
      {"OverlayIconName", "''"},
      {"OverlayIconPixmap", "@a(iiay) []"},
      {"AttentionIconName", "''"},
      {"AttentionIconPixmap", "@a(iiay) []"},
      {"AttentionMovieName", "''"},
      {"ToolTip", "('', @a(iiay) [], 'VEQ Meet', '')"},
      {"ItemIsMenu", "false"},
      {"Menu", "objectpath '/MenuBar'"},
  };
  // Each expected text is parsed with types inferred, so empty arrays need the `@a(iiay)`
  // annotation to compare equal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GVariantPtr value = item_property(c.name);
    ASSERT_TRUE(value);
    ErrorSlot error;
    const GVariantPtr expected(g_variant_parse(nullptr, c.expected, nullptr, nullptr, error.out()));
    ASSERT_TRUE(expected) << error.message();
    // On mismatch, prints the actual value with type annotations for comparison with the expected
    // text.
    EXPECT_TRUE(g_variant_equal(value.get(), expected.get()))
        << GCharPtr(g_variant_print(value.get(), TRUE)).get();
  }
}

// Width, height and the pixel bytes of the one entry of IconPixmap.
struct Pixmap {
  gint32 width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
};

// Fails the test unless there is exactly one entry, then reads that entry regardless.
Pixmap only_pixmap(GVariant* pixmaps) {
  EXPECT_EQ(g_variant_n_children(pixmaps), 1u);
  Pixmap pixmap;
  GVariant* data = nullptr;
  // `@ay` yields the byte array as a GVariant reference, owned by `owned` below.
  g_variant_get_child(pixmaps, 0, "(ii@ay)", &pixmap.width, &pixmap.height, &data);
  const GVariantPtr owned(data);
  gsize size = 0;
  // Element size 1 gives a view of the raw bytes that is only valid while `data` lives, so it is
  // copied out here.
  const auto* bytes = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(data, &size, 1));
  pixmap.bytes.assign(bytes, bytes + size);
  return pixmap;
}

TEST_F(TrayTest, IconPixmapCarriesEachPixelAsAlphaRedGreenBlue) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  const GVariantPtr pixmaps = item_property("IconPixmap");
  ASSERT_TRUE(pixmaps);
  const Pixmap pixmap = only_pixmap(pixmaps.get());
  EXPECT_EQ(pixmap.width, 4);
  EXPECT_EQ(pixmap.height, 4);
  std::vector<std::uint8_t> expected;
  // Each 4-byte pixel moves its last byte to the front: pixel bytes 10, 20, 30, 40 are expected as
  // 40, 10, 20, 30.
  for (std::size_t i = 0; i < icon_pixels_.size(); i += 4) {
    expected.insert(expected.end(), {icon_pixels_[i + 3], icon_pixels_[i], icon_pixels_[i + 1],
                                     icon_pixels_[i + 2]});
  }
  EXPECT_EQ(pixmap.bytes, expected);
}

TEST_F(TrayTest, FullSizeIconIsOfferedAtItsOwnSize) {
  const auto pixels = numbered_pixels(1024);
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(pixels, 1024)));

  const GVariantPtr pixmaps = item_property("IconPixmap");
  ASSERT_TRUE(pixmaps);
  const Pixmap pixmap = only_pixmap(pixmaps.get());
  EXPECT_EQ(pixmap.width, 1024);
  EXPECT_EQ(pixmap.height, 1024);
  ASSERT_EQ(pixmap.bytes.size(), pixels.size());
  // Only the final pixel's byte order is checked, as a spot check at the far end of 4 MiB.
  const std::size_t last = pixels.size() - 4;
  EXPECT_THAT(
      std::vector<std::uint8_t>(pixmap.bytes.begin() + static_cast<long>(last), pixmap.bytes.end()),
      ElementsAre(pixels[last + 3], pixels[last], pixels[last + 1], pixels[last + 2]));
}

TEST_F(TrayTest, PanelClicksBecomeReleasedClicksOfTheirButton) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  const struct {
    const char* method;
    const char* parameters;
    std::vector<std::string> events;
  } cases[] = {
      {"Activate", "(0, 0)", {"click left released"}},
      {"SecondaryActivate", "(10, 20)", {"click middle released"}},
      {"ContextMenu", "(10, 20)", {"click right released"}},
      {"Scroll", "(120, 'vertical')", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // Cleared per case so each method's events are judged alone; Scroll must produce none.
    events_.clear();
    const GVariantPtr parameters(g_variant_parse(nullptr, c.parameters, nullptr, nullptr, nullptr));
    ASSERT_TRUE(parameters);
    const auto result = call_item(c.method, parameters.get());
    EXPECT_TRUE(result.reply) << result.error;
    // The handler runs before the reply is seen here: both happen on this one main context.
    EXPECT_THAT(events_, ElementsAreArray(c.events));
  }
  // Checked after all cases: no panel method reaches the menu.
  EXPECT_THAT(menu_clicks_, IsEmpty());
}

TEST_F(TrayTest, ActivationTokenOfAClickCanBeTakenOnce) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));
  // Nothing was provided yet, so there is no token.
  EXPECT_EQ(item_->take_activation_token(), std::nullopt);

  // The token arrives before the click, as a status bar would send it.
  ASSERT_TRUE(call_item("ProvideXdgActivationToken", g_variant_new("(s)", "token-1")).reply);
  ASSERT_TRUE(call_item("Activate", g_variant_new("(ii)", 5, 5)).reply);

  EXPECT_THAT(events_, ElementsAre("click left released"));
  EXPECT_EQ(item_->take_activation_token(), "token-1");
  // Taking empties it; a second take finds nothing.
  EXPECT_EQ(item_->take_activation_token(), std::nullopt);
}

TEST_F(TrayTest, NoWatcherMeansNoItem) {
  // The watcher is gone before the item is made, so creation fails instead of registering.
  watcher_.stop();

  const auto made = create(product_spec(icon_pixels_, 4));

  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message, "no StatusNotifierWatcher on the session bus");
}

TEST_F(TrayTest, RefusesWhatTheStatusBarCannotShow) {
  // 63 bytes, one short of the 64 that a 4x4 icon at 4 bytes per pixel needs.
  const std::vector<std::uint8_t> short_pixels(4 * 4 * 4 - 1);
  const struct {
    const char* what;
    std::function<void(shell::TraySpec&)> change;
    const char* reason;
  } cases[] = {
      {"pixels missing", [&](auto& s) { s.icon.pixels = short_pixels; }, "has 63 bytes"},
      {"empty icon", [](auto& s) { s.icon = shell::RgbaImage{}; }, "unusable size of 0x0"},
      {"title", [](auto& s) { s.title = "VEQ Meet"; }, "no title next to the icon"},
      {"template icon", [](auto& s) { s.icon_as_template = true; }, "template icon"},
      {"shortcut", [](auto& s) { s.menu[1].accelerator = "Ctrl+Q"; }, "\"quit\" has a keyboard"},
      {"tooltip", [](auto& s) { s.tooltip = "VEQ \xC0"; }, "UTF-8"},
      {"menu text", [](auto& s) { s.menu[0].text = "Ko\xCA"; }, "\"show\" is no UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes a fresh spec, so exactly one thing is wrong at a time.
    auto spec = product_spec(icon_pixels_, 4);
    c.change(spec);
    const auto made = create(spec);
    ASSERT_FALSE(made);
    EXPECT_THAT(made.error().message, HasSubstr(c.reason));
  }
  // Gives any stray registration time to arrive before checking that none was made.
  settle();
  EXPECT_THAT(watcher_.registered(), IsEmpty());
}

TEST_F(TrayTest, RegistersAgainWithAWatcherThatComesBack) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  // The settle lets the item see the watcher leave before a new one appears.
  watcher_.stop();
  settle();
  FakeWatcher restarted;
  ASSERT_NO_FATAL_FAILURE(restarted.start(bus_));

  ASSERT_TRUE(run_until([&] { return !restarted.registered().empty(); }));
  // The same service name is registered again, not a new one.
  EXPECT_THAT(restarted.registered(), ElementsAre(service_));
}

TEST_F(TrayTest, DestroyedItemLeavesNothingOnTheBus) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));
  // Taken while the connection is alive, so the item's objects can be reached at this address
  // after its well-known name is gone.
  const std::string unique = g_dbus_connection_get_unique_name(session_.get());

  item_.reset();

  EXPECT_TRUE(run_until([&] { return !name_has_owner(service_); }));
  const auto item =
      call(host_.get(), unique, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
           g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  // Both object paths must be unexported, not only the name released.
  EXPECT_FALSE(item.reply);
  const auto menu = call(host_.get(), unique, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                         g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  EXPECT_FALSE(menu.reply);
}

// The two ways the item's bus can end: closing the connection in this process, or stopping the
// daemon.
enum class BusEnd { closed_here, daemon_gone };

// Gives readable parameter names in gtest failure output.
void PrintTo(BusEnd end, std::ostream* out) {
  *out << (end == BusEnd::closed_here ? "closed here" : "daemon gone");
}

class TrayBusEndTest : public TrayTest, public ::testing::WithParamInterface<BusEnd> {};

TEST_P(TrayBusEndTest, ItemOutlivesItsBusQuietly) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  // Both paths must end with the connection closed, checked just below.
  if (GetParam() == BusEnd::closed_here) {
    g_dbus_connection_close_sync(session_.get(), nullptr, nullptr);
  } else {
    bus_.stop();
  }
  ASSERT_TRUE(run_until([this] { return g_dbus_connection_is_closed(session_.get()); }));
  settle();

  // The item, still alive, lets go of the dead connection, so that the process can connect anew.
  session_.reset();
  // Waits for `session_alive_` to clear after the test drops its own reference, which shows the
  // item no longer holds the dead connection.
  EXPECT_TRUE(run_until([this] { return session_alive_ == nullptr; }));
  EXPECT_THAT(events_, IsEmpty());
  EXPECT_THAT(menu_clicks_, IsEmpty());
  // A dead bus must produce no clicks, menu activity or token; the item is then destroyed on the
  // closed connection as well.
  EXPECT_EQ(item_->take_activation_token(), std::nullopt);
  item_.reset();
}

// Names the two instances ClosedHere and DaemonGone.
INSTANTIATE_TEST_SUITE_P(Ends, TrayBusEndTest,
                         ::testing::Values(BusEnd::closed_here, BusEnd::daemon_gone),
                         [](const auto& info) {
                           return std::string(info.param == BusEnd::closed_here ? "ClosedHere"
                                                                                : "DaemonGone");
                         });

}  // namespace
}  // namespace veq::gtk::testing
