/*
 * Tests the tray menu that a status notifier item exports over D-Bus, as a panel would see it.
 * TrayTest creates and registers the item. layout() asks for GetLayout and top_level_items turns
 * the reply into ShownItem records with the protocol's defaults. Event calls with "clicked" should
 * reach the fixture's menu_clicks_ by item id, and other events should not. One test occupies
 * GLib's worker threads to show that the menu answers even when the panel asks during
 * registration. escape_mnemonics is checked on its own at the end.
 */
#include <optional>

#include "shell-linux/status-notifier/dbus_menu.h"
#include "tests/status-notifier/item_fixture.h"

namespace veq::status_notifier::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One entry of the exported menu as a panel reads it; absent properties take the protocol's
// defaults.
struct ShownItem {
  // The numeric id from the layout, which is what an Event call must name in order to click this
  // item.
  gint32 id = 0;
  std::string type = "standard";
  std::string label;
  bool enabled = true;
  bool visible = true;
};

// The reply holds a revision and a root of (id, properties, children). Each child is variant-boxed
// and has the same shape. Only the root's direct children are read, and each is expected to have
// no children of its own.
std::vector<ShownItem> top_level_items(GVariant* layout_reply) {
  guint32 revision = 0;
  GVariant* root = nullptr;
  // The @ forms return new references, which the GVariantPtrs release. The revision is read but
  // unused.
  g_variant_get(layout_reply, "(u@(ia{sv}av))", &revision, &root);
  const glib::GVariantPtr owned_root(root);
  const glib::GVariantPtr children(g_variant_get_child_value(root, 2));
  std::vector<ShownItem> items;
  for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
    const glib::GVariantPtr boxed(g_variant_get_child_value(children.get(), i));
    // Children come boxed in variants, so each is unwrapped before its tuple is read.
    const glib::GVariantPtr child(g_variant_get_variant(boxed.get()));
    ShownItem item;
    GVariant* properties = nullptr;
    GVariant* grandchildren = nullptr;
    g_variant_get(child.get(), "(i@a{sv}@av)", &item.id, &properties, &grandchildren);
    const glib::GVariantPtr owned_properties(properties), owned_grandchildren(grandchildren);
    EXPECT_EQ(g_variant_n_children(grandchildren), 0u);
    const gchar* text = nullptr;
    // "&s" borrows the string from properties, so it is copied into item before owned_properties
    // frees it at the end of the iteration.
    if (g_variant_lookup(properties, "type", "&s", &text)) item.type = text;
    if (g_variant_lookup(properties, "label", "&s", &text)) item.label = text;
    gboolean flag = FALSE;
    if (g_variant_lookup(properties, "enabled", "b", &flag)) item.enabled = flag;
    if (g_variant_lookup(properties, "visible", "b", &flag)) item.visible = flag;
    items.push_back(item);
  }
  return items;
}

class TrayMenuTest : public TrayTest {
 protected:
  std::vector<ShownItem> layout() {
    // Asks for parent 0 at depth -1 with an empty property list, which the menu protocol reads as
    // the whole tree with all properties.
    const auto reply =
        call_menu("GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    EXPECT_TRUE(reply.reply) << reply.error;
    // A failed call yields no items, so callers' size assertions fail instead of reading a null
    // reply.
    return reply.reply ? top_level_items(reply.reply.get()) : std::vector<ShownItem>{};
  }
};

TEST_F(TrayMenuTest, LayoutShowsBothItemsInOrderWithTheirExactTexts) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  const auto items = layout();

  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Ko\xCA\xBBrsatish");
  EXPECT_EQ(items[1].label, "Chiqish");
  for (const auto& item : items) {
    EXPECT_EQ(item.type, "standard");
    EXPECT_TRUE(item.enabled);
    EXPECT_TRUE(item.visible);
  }
}

// Keeps GLib's shared worker threads busy for a while, as a busy program does; work that the
// menu library hands to them then waits its turn.
void occupy_glib_workers(int count, std::chrono::milliseconds time) {
  // Queues count tasks on GLib's shared thread pool. Each sleeps for time, carried as an int in
  // the task data pointer and turned into microseconds: 300ms gives 300000.
  for (int i = 0; i < count; ++i) {
    // Dropping this reference at the end of the loop is fine, because g_task_run_in_thread keeps
    // its own reference while the task runs.
    const glib::GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, nullptr, nullptr));
    g_task_set_task_data(task.get(), GINT_TO_POINTER(static_cast<int>(time.count())), nullptr);
    g_task_run_in_thread(task.get(), [](GTask*, gpointer, gpointer data, GCancellable*) {
      g_usleep(static_cast<gulong>(GPOINTER_TO_INT(data)) * 1000);
    });
  }
}

TEST_F(TrayMenuTest, PanelThatAsksAtOnceFindsTheMenu) {
  // The request leaves while the watcher handles the registration, so the menu must be on the
  // bus before the item registers; with the worker threads busy, the menu comes late.
  struct Asked {
    bool done = false;
    std::string error;
  } asked;
  // The fake watcher calls this as it handles the registration, so GetLayout is sent before
  // create_registered returns.
  watcher_.on_register = [this, &asked](const std::string& service) {
    g_dbus_connection_call(
        host_.get(), service.c_str(), "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
        g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // done is set on success or failure, so run_until ends either way, and an error is kept
          // for the final check.
          auto* asked = static_cast<Asked*>(data);
          glib::ErrorSlot error;
          const glib::GVariantPtr reply(
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
          if (!reply) asked->error = error.message();
          asked->done = true;
        },
        &asked);
  };

  // The workers are occupied before the item is created, so any menu export handed to the pool
  // waits behind 300 ms sleeps.
  occupy_glib_workers(12, 300ms);
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));

  ASSERT_TRUE(run_until([&] { return asked.done; }));
  // An empty error means the menu already answered on its path when the item registered, and that
  // its export had not been left waiting on the pool.
  EXPECT_EQ(asked.error, "");
}

TEST_F(TrayMenuTest, LayoutKeepsUnderscoresLiteralAndDisabledItemsDisabled) {
  auto spec = product_spec(icon_pixels_, 4);
  // An underscore in a label would be read as a mnemonic marker, and the second item is disabled,
  // so both rules show up in the layout.
  spec.menu = {{"save", "Save_as", true, std::nullopt}, {"off", "Off", false, std::nullopt}};
  ASSERT_NO_FATAL_FAILURE(create_registered(spec));

  const auto items = layout();

  ASSERT_EQ(items.size(), 2u);
  // The doubled underscore shows the label escaped so that it displays literally.
  EXPECT_EQ(items[0].label, "Save__as");
  EXPECT_TRUE(items[0].enabled);
  EXPECT_EQ(items[1].label, "Off");
  EXPECT_FALSE(items[1].enabled);
}

TEST_F(TrayMenuTest, ClickedItemReachesTheHandlerByItsId) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));
  const auto items = layout();
  ASSERT_EQ(items.size(), 2u);

  // quit is clicked before show, so a mapping by position and not by id would fail.
  for (const auto& [index, id] : {std::pair{1, "quit"}, std::pair{0, "show"}}) {
    SCOPED_TRACE(id);
    menu_clicks_.clear();
    // The Event arguments are item id, event name, a data variant and a timestamp.
    const auto sent =
        call_menu("Event", g_variant_new("(isvu)", items[static_cast<std::size_t>(index)].id,
                                         "clicked", g_variant_new_int32(0), 0u));
    ASSERT_TRUE(sent.reply) << sent.error;
    ASSERT_TRUE(run_until([this] { return !menu_clicks_.empty(); }));
    // A short settle after the first click catches a duplicate delivery, which ElementsAre would
    // then reject.
    settle(50ms);
    EXPECT_THAT(menu_clicks_, ElementsAre(id));
  }
  // Menu clicks must not also show up as tray events.
  EXPECT_THAT(events_, IsEmpty());
}

TEST_F(TrayMenuTest, OtherMenuEventsAreNoClicks) {
  ASSERT_NO_FATAL_FAILURE(create_registered(product_spec(icon_pixels_, 4)));
  const auto items = layout();
  ASSERT_EQ(items.size(), 2u);

  // The menu accepts each of these events with a reply, yet none of them may count as a click.
  for (const char* event : {"hovered", "opened", "closed"}) {
    ASSERT_TRUE(
        call_menu("Event", g_variant_new("(isvu)", items[1].id, event, g_variant_new_int32(0), 0u))
            .reply);
  }
  // Settling gives any wrongly delivered click time to arrive before the empty check.
  settle();
  EXPECT_THAT(menu_clicks_, IsEmpty());
}

TEST(EscapeMnemonics, DoublesEveryUnderscoreAndNothingElse) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Chiqish", "Chiqish"}, {"Ko\xCA\xBBrsatish", "Ko\xCA\xBBrsatish"},
      {"a_b", "a__b"},        {"__", "____"},
      {"_x_", "__x__"},       {"", ""},
  };
  // Every underscore is doubled, all other bytes are kept as they are, and an empty text stays
  // empty.
  for (const auto& c : cases) EXPECT_EQ(escape_mnemonics(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace veq::status_notifier::testing
