#include "shell-linux/gio/screen_inhibitor.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "base/glib_ptr.h"

namespace veq::gio {

namespace {

constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* PORTAL_INHIBIT = "org.freedesktop.portal.Inhibit";
constexpr const char* PORTAL_REQUEST = "org.freedesktop.portal.Request";
// The portal's flags for suspend (4) and idle (8): the screen's blanking and locking go with idle.
constexpr guint32 SUSPEND_AND_IDLE = 4 | 8;

constexpr const char* SCREEN_SAVER_NAME = "org.freedesktop.ScreenSaver";
constexpr const char* SCREEN_SAVER_PATH = "/org/freedesktop/ScreenSaver";
constexpr const char* SCREEN_SAVER = "org.freedesktop.ScreenSaver";

// An inhibition the desktop granted: the portal's request to close, or the screen saver's cookie.
struct Held {
  std::optional<std::string> portal_request;
  std::uint32_t cookie = 0;
};

}  // namespace

struct ScreenInhibitor::State : std::enable_shared_from_this<State> {
  glib::GObjectPtr<GDBusConnection> bus;
  std::string application_id;
  std::optional<std::string> wanted;  // the reason, while an inhibition is wanted
  bool asking = false;                // a request is on its way
  bool refused = false;               // neither interface granted the one wanted now
  std::optional<Held> held;
  guint watches[2] = {0, 0};  // the two services' names on the bus

  ~State() {
    for (const guint watch : watches)
      if (watch != 0) g_bus_unwatch_name(watch);
  }

  // A service that comes onto the bus while a wish stands refused is asked then.
  void watch_services() {
    const char* names[] = {PORTAL_NAME, SCREEN_SAVER_NAME};
    for (int i = 0; i < 2; ++i) {
      watches[i] =
          g_bus_watch_name_on_connection(bus.get(), names[i], G_BUS_NAME_WATCHER_FLAGS_NONE,
                                         on_service_appeared, nullptr, this, nullptr);
    }
  }

  static void on_service_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<State*>(data);
    if (!self->refused) return;
    self->refused = false;
    self->advance();
  }

  // Brings what is held in line with what is wanted, one request at a time.
  void advance() {
    if (asking || !bus) return;
    if (wanted && !held && !refused) {
      ask_portal();
    } else if (!wanted && held) {
      release_held();
    }
  }

  // A strong reference for a call's callback, which the callback takes back.
  gpointer keep() { return new std::shared_ptr<State>(shared_from_this()); }
  static std::shared_ptr<State> take(gpointer data) {
    std::unique_ptr<std::shared_ptr<State>> kept(static_cast<std::shared_ptr<State>*>(data));
    return *kept;
  }

  static glib::GVariantPtr finish(GObject* source, GAsyncResult* result) {
    return glib::GVariantPtr(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
  }

  void ask_portal() {
    asking = true;
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "reason", g_variant_new_string(wanted->c_str()));
    // No parent window: the portal shows no dialog of its own for an inhibition.
    g_dbus_connection_call(bus.get(), PORTAL_NAME, PORTAL_PATH, PORTAL_INHIBIT, "Inhibit",
                           g_variant_new("(sua{sv})", "", SUSPEND_AND_IDLE, &options),
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_portal_reply, keep());
  }

  static void on_portal_reply(GObject* source, GAsyncResult* result, gpointer data) {
    auto self = take(data);
    auto reply = finish(source, result);
    if (!reply && self->wanted) {
      self->ask_screen_saver();
      return;
    }
    self->asking = false;
    if (reply) {
      const char* request = nullptr;
      g_variant_get(reply.get(), "(&o)", &request);
      self->held = Held{.portal_request = std::string(request)};
    }
    self->advance();
  }

  void ask_screen_saver() {
    g_dbus_connection_call(bus.get(), SCREEN_SAVER_NAME, SCREEN_SAVER_PATH, SCREEN_SAVER, "Inhibit",
                           g_variant_new("(ss)", application_id.c_str(), wanted->c_str()),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_screen_saver_reply, keep());
  }

  static void on_screen_saver_reply(GObject* source, GAsyncResult* result, gpointer data) {
    auto self = take(data);
    auto reply = finish(source, result);
    self->asking = false;
    if (reply) {
      guint32 cookie = 0;
      g_variant_get(reply.get(), "(u)", &cookie);
      self->held = Held{.portal_request = std::nullopt, .cookie = cookie};
    } else if (self->wanted) {
      // A refusal that comes after the wish was dropped says nothing of the next one.
      self->refused = true;
    }
    self->advance();
  }

  // Sent without waiting for an answer: a release that fails leaves nothing to do.
  void release_held() {
    if (held->portal_request) {
      g_dbus_connection_call(bus.get(), PORTAL_NAME, held->portal_request->c_str(), PORTAL_REQUEST,
                             "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                             nullptr, nullptr);
    } else {
      g_dbus_connection_call(bus.get(), SCREEN_SAVER_NAME, SCREEN_SAVER_PATH, SCREEN_SAVER,
                             "UnInhibit", g_variant_new("(u)", held->cookie), nullptr,
                             G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    held.reset();
  }
};

ScreenInhibitor::ScreenInhibitor(GDBusConnection* bus, std::string application_id)
    : state_(std::make_shared<State>()) {
  state_->application_id = std::move(application_id);
  if (!bus) return;
  state_->bus = glib::add_ref(bus);
  state_->watch_services();
}

ScreenInhibitor::~ScreenInhibitor() { release(); }

void ScreenInhibitor::inhibit(const std::string& reason) {
  state_->wanted = reason;
  state_->advance();
}

void ScreenInhibitor::release() {
  state_->wanted.reset();
  state_->refused = false;
  state_->advance();
}

}  // namespace veq::gio
