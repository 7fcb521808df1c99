/*
 * Checks ScreenInhibitor against a fake desktop on a private session bus. FakeDesktop serves the
 * inhibit portal, its request objects and the screen saver, logs each call as a line of text and
 * counts the inhibitions it has granted. Each test calls inhibit() and release() over the
 * program's own connection, then pumps the main loop with run_until or settle until the fake's
 * counts show the outcome. Held answers and refusals let a test choose when and how an inhibit
 * call is answered.
 */
#include "shell-linux/gio/screen_inhibitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_bus.h"

namespace veq::gio {
namespace {

using testing::run_until;
using testing::settle;

// Introspection data for the fake's three interfaces. serve() and on_call() pick them by index (0
// the portal's Inhibit, 1 its Request, 2 the screen saver), so this order must stay as it is.
constexpr char INTERFACES[] = R"xml(<node>
  <interface name="org.freedesktop.portal.Inhibit">
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.portal.Request"><method name="Close"/></interface>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="UnInhibit"><arg type="u" direction="in"/></method>
  </interface>
</node>)xml";

// The desktop's side on a connection of its own: the inhibit portal, the screen saver, or both.
// It writes down each call, counts what it holds and, when told to, keeps its answers to
// inhibit until answer() sends them.
class FakeDesktop {
 public:
  // Connects on its own, so the desktop's names and objects stay apart from the program's
  // connection. The two flags choose which services it owns and serves.
  FakeDesktop(const testing::PrivateBus& bus, bool portal, bool screen_saver)
      : connection_(bus.connect()), node_(g_dbus_node_info_new_for_xml(INTERFACES, nullptr)) {
    if (portal) serve("/org/freedesktop/portal/desktop", 0, "org.freedesktop.portal.Desktop");
    if (screen_saver) serve("/org/freedesktop/ScreenSaver", 2, "org.freedesktop.ScreenSaver");
  }

  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;
  // Unregisters each request object still open and each served object, then closes the connection
  // so its bus names go with it.
  ~FakeDesktop() {
    for (const auto& [path, id] : requests_)
      g_dbus_connection_unregister_object(connection_.get(), id);
    for (const auto id : objects_) g_dbus_connection_unregister_object(connection_.get(), id);
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  }

  bool hold_answers = false;
  bool refuse = false;  // inhibitions are answered with an error
  std::vector<std::string> calls;
  // Counts inhibitions granted minus those closed or uninhibited; most_held keeps the highest
  // value held ever reached.
  int held = 0;
  int most_held = 0;

  // Sends the held answers in the order the calls came. Each is a grant or a refusal, as decided
  // when its call arrived.
  void answer() {
    for (auto& [invocation, value] : waiting_) send(invocation, value);
    waiting_.clear();
  }

 private:
  // Registers the interface at index interface on path and asks the bus for the name. A failed
  // registration or name request is recorded as a fatal failure through the ASSERTs.
  void serve(const char* path, int interface, const char* name) {
    static const GDBusInterfaceVTable vtable{&FakeDesktop::on_call, nullptr, nullptr, {}};
    objects_.push_back(g_dbus_connection_register_object(
        connection_.get(), path, node_->interfaces[interface], &vtable, this, nullptr, nullptr));
    ASSERT_NE(objects_.back(), 0u);
    const glib::GVariantPtr reply(g_dbus_connection_call_sync(
        connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    ASSERT_TRUE(reply);
  }

  // value: the grant, or none for a refusal.
  void send(GDBusMethodInvocation* invocation, GVariant* value) {
    if (!value) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "refused");
      return;
    }
    // Only a grant counts as held. most_held is raised after the increment, so two grants
    // outstanding at once would show as 2.
    most_held = std::max(most_held, ++held);
    g_dbus_method_invocation_return_value(invocation, value);
  }

  void respond(GDBusMethodInvocation* invocation, GVariant* value) {
    // The value from g_variant_new is floating, so it is sunk and dropped here to free it before
    // the answer becomes a refusal.
    if (refuse) {
      g_variant_unref(g_variant_ref_sink(value));
      value = nullptr;
    }
    if (hold_answers) {
      waiting_.emplace_back(invocation, value);
    } else {
      send(invocation, value);
    }
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer data) {
    auto& self = *static_cast<FakeDesktop*>(data);
    // Methods are told apart by interface and name joined with a dot. The last branch takes
    // anything else, which among the served interfaces can only be UnInhibit.
    const std::string called = std::string(interface) + "." + method;
    if (called == "org.freedesktop.portal.Inhibit.Inhibit") {
      const gchar* window = nullptr;
      guint32 flags = 0;
      GVariant* options = nullptr;
      // The @ form hands back a new reference to the options dictionary, which owned_options
      // releases. A missing reason is logged as empty.
      g_variant_get(parameters, "(&su@a{sv})", &window, &flags, &options);
      const glib::GVariantPtr owned_options(options);
      const gchar* reason = "";
      g_variant_lookup(options, "reason", "&s", &reason);
      self.calls.push_back("portal inhibit [" + std::string(window) + "] " + std::to_string(flags) +
                           " " + reason);
      // Request paths and screen saver cookies share the counter next_, so the first grant of
      // either kind is numbered 1. The expected request/1_1/t1 and "uninhibit 1" show this.
      const std::string request =
          "/org/freedesktop/portal/desktop/request/1_1/t" + std::to_string(++self.next_);
      static const GDBusInterfaceVTable vtable{&FakeDesktop::on_call, nullptr, nullptr, {}};
      self.requests_[request] = g_dbus_connection_register_object(
          self.connection_.get(), request.c_str(), self.node_->interfaces[1], &vtable, &self,
          nullptr, nullptr);
      self.respond(invocation, g_variant_new("(o)", request.c_str()));
    } else if (called == "org.freedesktop.portal.Request.Close") {
      self.calls.push_back(std::string("portal close ") + path);
      // The id comes from the object this call reached. Its entry is erased so the destructor does
      // not unregister it twice.
      g_dbus_connection_unregister_object(self.connection_.get(), self.requests_.at(path));
      self.requests_.erase(path);
      --self.held;
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (called == "org.freedesktop.ScreenSaver.Inhibit") {
      const gchar *application = nullptr, *reason = nullptr;
      g_variant_get(parameters, "(&s&s)", &application, &reason);
      self.calls.push_back("screen saver inhibit " + std::string(application) + " " + reason);
      self.respond(invocation, g_variant_new("(u)", ++self.next_));
    } else {
      guint32 cookie = 0;
      g_variant_get(parameters, "(u)", &cookie);
      self.calls.push_back("screen saver uninhibit " + std::to_string(cookie));
      --self.held;
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  glib::GObjectPtr<GDBusConnection> connection_;
  glib::GDBusNodeInfoPtr node_;
  std::vector<guint> objects_;
  std::map<std::string, guint> requests_;
  std::vector<std::pair<GDBusMethodInvocation*, GVariant*>> waiting_;
  guint32 next_ = 0;
};

// Each test gets a fresh private bus. program is the connection the inhibitor talks on, apart from
// the fake desktop's.
class ScreenInhibitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus.start();
    program = bus.connect();
  }

  testing::PrivateBus bus;
  glib::GObjectPtr<GDBusConnection> program;
};

// With both services present, only the portal is used. Its log line shows the window as empty
// brackets followed by the flags value sent, and release closes the first request, t1.
TEST_F(ScreenInhibitorTest, ThePortalIsAskedBeforeTheScreenSaverAndItsRequestClosed) {
  FakeDesktop desktop(bus, true, true);
  ScreenInhibitor inhibitor(program.get(), "uz.example.App");
  inhibitor.inhibit("Uchrashuv");
  inhibitor.inhibit("Uchrashuv");  // held already: nothing more is asked
  ASSERT_TRUE(run_until([&] { return desktop.held == 1; }));
  inhibitor.release();
  ASSERT_TRUE(run_until([&] { return desktop.held == 0; }));
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{
                               "portal inhibit [] 12 Uchrashuv",
                               "portal close /org/freedesktop/portal/desktop/request/1_1/t1"}));
}

// The screen saver receives the name given to the constructor. The cookie 1 it answered with is
// the one passed back to UnInhibit.
TEST_F(ScreenInhibitorTest, WithoutAPortalTheScreenSaverHoldsItUnderTheApplicationsName) {
  FakeDesktop desktop(bus, false, true);
  ScreenInhibitor inhibitor(program.get(), "uz.example.App");
  inhibitor.inhibit("Uchrashuv");
  ASSERT_TRUE(run_until([&] { return desktop.held == 1; }));
  inhibitor.release();
  ASSERT_TRUE(run_until([&] { return desktop.held == 0; }));
  EXPECT_EQ(desktop.calls,
            (std::vector<std::string>{"screen saver inhibit uz.example.App Uchrashuv",
                                      "screen saver uninhibit 1"}));
}

TEST_F(ScreenInhibitorTest, ADesktopWithNeitherIsAskedAgainWhenOneOfThemComes) {
  ScreenInhibitor inhibitor(program.get(), "uz.example.App");
  inhibitor.inhibit("Uchrashuv");
  settle();
  // The wish still stands: the screen saver that comes now takes it.
  FakeDesktop desktop(bus, false, true);
  ASSERT_TRUE(run_until([&] { return desktop.held == 1; }));
  EXPECT_EQ(desktop.calls.size(), 1u);
}

// The refusal arrives only after release(). The next inhibit must still be sent and granted,
// showing the late refusal left no bar behind.
TEST_F(ScreenInhibitorTest, ARefusalThatComesAfterTheWishWasDroppedBarsNoLaterWish) {
  FakeDesktop desktop(bus, false, true);
  desktop.hold_answers = desktop.refuse = true;
  ScreenInhibitor inhibitor(program.get(), "uz.example.App");
  inhibitor.inhibit("Uchrashuv");
  ASSERT_TRUE(run_until([&] { return desktop.calls.size() == 1; }));
  inhibitor.release();
  desktop.answer();
  settle();
  desktop.hold_answers = desktop.refuse = false;
  inhibitor.inhibit("Uchrashuv");
  ASSERT_TRUE(run_until([&] { return desktop.held == 1; }));
}

TEST_F(ScreenInhibitorTest, OneAtMostWhileAnswersAreOnTheirWay) {
  FakeDesktop desktop(bus, true, false);
  desktop.hold_answers = true;
  // Held by unique_ptr so that reset() below can destroy it while the desktop still holds a grant.
  auto inhibitor = std::make_unique<ScreenInhibitor>(program.get(), "uz.example.App");
  // Not wanted any more when the answer comes: released on arrival.
  inhibitor->inhibit("Uchrashuv");
  inhibitor->release();
  ASSERT_TRUE(run_until([&] { return desktop.calls.size() == 1; }));
  desktop.answer();
  // The second call is the Close the inhibitor sends once the unwanted grant arrives, which brings
  // held back to 0.
  ASSERT_TRUE(run_until([&] { return desktop.calls.size() == 2; }));
  EXPECT_EQ(desktop.held, 0);

  // Wanted again before the answer: the one on its way is kept, and no second is asked for.
  inhibitor->inhibit("Uchrashuv");
  inhibitor->release();
  inhibitor->inhibit("Uchrashuv");
  ASSERT_TRUE(run_until([&] { return desktop.calls.size() == 3; }));
  desktop.answer();
  settle();
  // Three calls in all: inhibit, close, then the one inhibit of this round. Its grant was kept
  // rather than closed.
  EXPECT_EQ(desktop.calls.size(), 3u);
  EXPECT_EQ(desktop.held, 1);
  EXPECT_EQ(desktop.most_held, 1);

  // Its end releases what it holds.
  inhibitor.reset();
  ASSERT_TRUE(run_until([&] { return desktop.held == 0; }));
}

}  // namespace
}  // namespace veq::gio
