/*
 * Drives a StatusNotifierItem on a private bus the way a panel would, through the host connection.
 * It checks the name the item registers under, each property and the alpha-first icon pixmaps, how
 * panel calls turn into tray events, the one-time activation token, refusal of specs the status
 * bar cannot show, re-registration with a watcher that returns, and that a destroyed item or a
 * dead bus leaves nothing behind. Most tests first wait in create_registered until the watcher has
 * heard of the item.
 */
#include <unistd.h>

#include <functional>
#include <regex>

#include "tests/status-notifier/item_fixture.h"

namespace veq::status_notifier::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST_F(TrayTest, RegistersWithTheWatcherUnderAnItemNameOfTheSessionConnection) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  // The name is the item prefix, this process's id and a number.
  EXPECT_TRUE(std::regex_match(service_, std::regex("org\\.kde\\.StatusNotifierItem-" +
                                                    std::to_string(getpid()) + "-[0-9]+")))
      << service_;
  const auto owner =
      call(host_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
           "GetNameOwner", g_variant_new("(s)", service_.c_str()));
  ASSERT_TRUE(owner.reply) << owner.error;
  const gchar* unique = nullptr;
  g_variant_get(owner.reply.get(), "(&s)", &unique);
  // The name is owned by the process's session connection, not by a connection of the item's own.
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
      {"IconName", "'uz.veq.MeetDesktop'"},
      {"OverlayIconName", "''"},
      {"OverlayIconPixmap", "@a(iiay) []"},
      {"AttentionIconName", "''"},
      {"AttentionIconPixmap", "@a(iiay) []"},
      {"AttentionMovieName", "''"},
      {"ToolTip", "('', @a(iiay) [], 'VEQ Meet', '')"},
      {"ItemIsMenu", "false"},
      {"Menu", "objectpath '/MenuBar'"},
  };
  // Each expected value is parsed from text and compared with g_variant_equal, which compares
  // types as well, so a bare "0" must come back as an int32.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const glib::GVariantPtr value = item_property(c.name);
    ASSERT_TRUE(value);
    glib::ErrorSlot error;
    const glib::GVariantPtr expected(
        g_variant_parse(nullptr, c.expected, nullptr, nullptr, error.out()));
    ASSERT_TRUE(expected) << error.message();
    // On a mismatch the actual value prints with its types spelled out.
    EXPECT_TRUE(g_variant_equal(value.get(), expected.get()))
        << glib::GCharPtr(g_variant_print(value.get(), TRUE)).get();
  }
  // Installed, the icon is in the desktop's own themes.
  EXPECT_FALSE(item_property("IconThemePath"));
}

TEST_F(TrayTest, TheIconThemeFolderIsNamedWhenThereIsOne) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4), "/opt/veq/share/icons"));
  const glib::GVariantPtr folder = item_property("IconThemePath");
  ASSERT_TRUE(folder);
  EXPECT_STREQ(g_variant_get_string(folder.get(), nullptr), "/opt/veq/share/icons");
}

// Width, height and the pixel bytes of each entry of IconPixmap.
struct Pixmap {
  gint32 width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
};

std::vector<Pixmap> pixmaps_of(GVariant* pixmaps) {
  std::vector<Pixmap> found(g_variant_n_children(pixmaps));
  for (gsize i = 0; i < found.size(); ++i) {
    GVariant* data = nullptr;
    // "@ay" hands the byte array back as its own GVariant reference, which owned frees at the end
    // of each pass.
    g_variant_get_child(pixmaps, i, "(ii@ay)", &found[i].width, &found[i].height, &data);
    const glib::GVariantPtr owned(data);
    gsize size = 0;
    // An element size of 1 makes size the byte count.
    const auto* bytes = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(data, &size, 1));
    found[i].bytes.assign(bytes, bytes + size);
  }
  return found;
}

TEST_F(TrayTest, IconPixmapCarriesEachPixelAsAlphaRedGreenBlue) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  const glib::GVariantPtr pixmaps = item_property("IconPixmap");
  ASSERT_TRUE(pixmaps);
  const auto all = pixmaps_of(pixmaps.get());
  ASSERT_EQ(all.size(), 1u);
  const Pixmap& pixmap = all.front();
  EXPECT_EQ(pixmap.width, 4);
  EXPECT_EQ(pixmap.height, 4);
  std::vector<std::uint8_t> expected;
  // Each pixel's alpha, at offset 3, moves to the front: numbered pixel 0, bytes 1 2 3 4, becomes
  // 4 1 2 3.
  for (std::size_t i = 0; i < icon_pixels_.size(); i += 4) {
    expected.insert(expected.end(), {icon_pixels_[i + 3], icon_pixels_[i], icon_pixels_[i + 1],
                                     icon_pixels_[i + 2]});
  }
  EXPECT_EQ(pixmap.bytes, expected);
}

TEST_F(TrayTest, OnlySmallImagesAreSentAsPixmapsInTheIconsOrder) {
  // A status bar draws at most this large; a host that wants more looks the icon up by name.
  const auto small = numbered_pixels(16), largest = numbered_pixels(64),
             too_large = numbered_pixels(65), full = numbered_pixels(1024);
  // The images go in as 16, 1024, 64, 65; only 16 and 64 are small enough, so those two must come
  // back in that order.
  auto spec = product_spec(small, 16);
  spec.icon.images.push_back({full, 1024, 1024});
  spec.icon.images.push_back({largest, 64, 64});
  spec.icon.images.push_back({too_large, 65, 65});
  ASSERT_NO_FATAL_FAILURE(create_registered(spec));

  const glib::GVariantPtr pixmaps = item_property("IconPixmap");
  ASSERT_TRUE(pixmaps);
  const auto all = pixmaps_of(pixmaps.get());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(std::pair(all[0].width, all[0].height), std::pair(16, 16));
  EXPECT_EQ(all[0].bytes.size(), small.size());
  EXPECT_EQ(std::pair(all[1].width, all[1].height), std::pair(64, 64));
  // last is where the final pixel starts, 64*64*4 - 4 = 16380; its rotated bytes show the 64-pixel
  // image's own data was converted.
  const std::size_t last = largest.size() - 4;
  ASSERT_EQ(all[1].bytes.size(), largest.size());
  EXPECT_THAT(
      std::vector<std::uint8_t>(all[1].bytes.begin() + static_cast<long>(last), all[1].bytes.end()),
      ElementsAre(largest[last + 3], largest[last], largest[last + 1], largest[last + 2]));
}

TEST_F(TrayTest, PanelClicksBecomeReleasedClicksOfTheirButton) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  // Scroll gives no event at all, SecondaryActivate a middle click and ContextMenu a right click.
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
    // Cleared so that each case sees only its own events.
    events_.clear();
    const glib::GVariantPtr parameters(
        g_variant_parse(nullptr, c.parameters, nullptr, nullptr, nullptr));
    ASSERT_TRUE(parameters);
    const auto result = call_item(c.method, parameters.get());
    EXPECT_TRUE(result.reply) << result.error;
    // The handler runs before the reply is seen here: both happen on this one main context.
    EXPECT_THAT(events_, ElementsAreArray(c.events));
  }
  // Panel clicks never reach the menu callback.
  EXPECT_THAT(menu_clicks_, IsEmpty());
}

TEST_F(TrayTest, ActivationTokenOfAClickCanBeTakenOnce) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));
  // There is no token before any has been provided.
  EXPECT_EQ(item_->take_activation_token(), std::nullopt);

  // The token arrives ahead of the click it belongs to.
  ASSERT_TRUE(call_item("ProvideXdgActivationToken", g_variant_new("(s)", "token-1")).reply);
  ASSERT_TRUE(call_item("Activate", g_variant_new("(ii)", 5, 5)).reply);

  EXPECT_THAT(events_, ElementsAre("click left released"));
  EXPECT_EQ(item_->take_activation_token(), "token-1");
  // Taking the token clears it, so a second take finds nothing.
  EXPECT_EQ(item_->take_activation_token(), std::nullopt);
}

TEST_F(TrayTest, NoWatcherMeansNoItem) {
  // With no watcher on the bus when the item is made, create fails at once.
  watcher_.stop();

  const auto made = create(product_spec(icon_pixels_, 4));

  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message, "no StatusNotifierWatcher on the session bus");
}

TEST_F(TrayTest, RefusesWhatTheStatusBarCannotShow) {
  // A 4x4 image needs 64 bytes; one fewer gives the 63 of the reason.
  const std::vector<std::uint8_t> short_pixels(4 * 4 * 4 - 1);
  const auto too_large = numbered_pixels(65);
  const struct {
    const char* what;
    std::function<void(shell::TraySpec&)> change;
    const char* reason;
  } cases[] = {
      {"pixels missing", [&](auto& s) { s.icon.images[0].pixels = short_pixels; }, "has 63 bytes"},
      {"empty image", [](auto& s) { s.icon.images[0] = shell::RgbaImage{}; },
       "unusable size of 0x0"},
      {"no icon", [](auto& s) { s.icon = shell::AppIcon{}; }, "neither a name nor a picture"},
      {"only too large",
       [&](auto& s) {
         // A 65-pixel image is dropped as too large, and with an empty name nothing is left, hence
         // the same reason as no icon.
         s.icon = shell::AppIcon{"", {{too_large, 65, 65}}};
       },
       "neither a name nor a picture"},
      {"icon name", [](auto& s) { s.icon.name = "veq\xC0"; }, "UTF-8"},
      {"title", [](auto& s) { s.title = "VEQ Meet"; }, "no title next to the icon"},
      {"template icon", [](auto& s) { s.icon_as_template = true; }, "template icon"},
      {"shortcut", [](auto& s) { s.menu[1].accelerator = "Ctrl+Q"; }, "\"quit\" has a keyboard"},
      {"tooltip", [](auto& s) { s.tooltip = "VEQ \xC0"; }, "UTF-8"},
      {"menu text", [](auto& s) { s.menu[0].text = "Ko\xCA"; }, "\"show\" is no UTF-8"},
  };
  // Each case changes one thing in an otherwise valid spec, so only its own refusal can fire; the
  // stray high bytes make those strings invalid UTF-8.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto spec = product_spec(icon_pixels_, 4);
    c.change(spec);
    const auto made = create(spec);
    ASSERT_FALSE(made);
    EXPECT_THAT(made.error().message, HasSubstr(c.reason));
  }
  // Lets any call a refused item might have sent reach the watcher before checking that none
  // registered.
  settle();
  EXPECT_THAT(watcher_.registered(), IsEmpty());
}

TEST_F(TrayTest, RegistersAgainWithAWatcherThatComesBack) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  // The item must first see the old watcher's name vanish, then meet a new connection owning it.
  watcher_.stop();
  settle();
  FakeWatcher restarted;
  ASSERT_NO_FATAL_FAILURE(restarted.start(bus_));

  ASSERT_TRUE(run_until([&] { return !restarted.registered().empty(); }));
  // The item registers again under the same service name rather than taking a new one.
  EXPECT_THAT(restarted.registered(), ElementsAre(service_));
}

TEST_F(TrayTest, DestroyedItemLeavesNothingOnTheBus) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));
  // Kept because once the item is gone service_ has no owner, and the connection's unique name can
  // still be asked directly.
  const std::string unique = g_dbus_connection_get_unique_name(session_.get());

  item_.reset();

  // The name is released asynchronously, so the main loop runs until it has no owner.
  EXPECT_TRUE(run_until([&] { return !name_has_owner(service_); }));
  // Calling the unique name shows the object paths themselves are gone, not just the well-known
  // name.
  const auto item =
      call(host_.get(), unique, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
           g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  EXPECT_FALSE(item.reply);
  const auto menu = call(host_.get(), unique, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                         g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  EXPECT_FALSE(menu.reply);
}

// The two ways the bus can end: the process closes its own session connection, or the private bus
// daemon stops.
enum class BusEnd { closed_here, daemon_gone };

// Lets gtest print the parameter by name in failure messages.
void PrintTo(BusEnd end, std::ostream* out) {
  *out << (end == BusEnd::closed_here ? "closed here" : "daemon gone");
}

class TrayBusEndTest : public TrayTest, public ::testing::WithParamInterface<BusEnd> {};

TEST_P(TrayBusEndTest, ItemOutlivesItsBusQuietly) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  if (GetParam() == BusEnd::closed_here) {
    g_dbus_connection_close_sync(session_.get(), nullptr, nullptr);
  } else {
    bus_.stop();
  }
  // Either way GDBus must report the connection closed before the item's reaction is checked.
  ASSERT_TRUE(run_until([this] { return g_dbus_connection_is_closed(session_.get()); }));
  settle();

  // The item, still alive, lets go of the dead connection, so that the process can connect anew.
  session_.reset();
  // The weak pointer clears only once the item, still alive, has dropped every reference to the
  // dead connection.
  EXPECT_TRUE(run_until([this] { return session_alive_ == nullptr; }));
  EXPECT_THAT(events_, IsEmpty());
  EXPECT_THAT(menu_clicks_, IsEmpty());
  // Nothing can arrive through a dead bus: no events, menu clicks or token.
  EXPECT_EQ(item_->take_activation_token(), std::nullopt);
  // Destroying the item after its connection is gone must also pass quietly.
  item_.reset();
}

INSTANTIATE_TEST_SUITE_P(Ends, TrayBusEndTest,
                         ::testing::Values(BusEnd::closed_here, BusEnd::daemon_gone),
                         [](const auto& info) {
                           // Test names must not contain spaces, hence these spellings.
                           return std::string(info.param == BusEnd::closed_here ? "ClosedHere"
                                                                                : "DaemonGone");
                         });

}  // namespace
}  // namespace veq::status_notifier::testing
