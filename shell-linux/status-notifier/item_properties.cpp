/*
 * Builds the D-Bus face of a tray item as a StatusNotifierItem: the introspection XML for its
 * interface, and a fixed map from each property name to its value. item_properties first refuses a
 * spec the status bar cannot show, such as a title, a template icon, text that is not UTF-8, a bad
 * image, or an icon with no name and no pixmap. Only then does it fill the map. Overlay and
 * attention fields are declared by the interface, so they get empty strings and empty pixmap
 * arrays.
 */
#include "shell-linux/status-notifier/item_properties.h"

#include <gio/gio.h>

#include "shell-linux/status-notifier/icon_pixmap.h"

namespace veq::status_notifier {

// The property names here must match the keys that item_properties puts, since property reads are
// looked up by name in that map.
const char* item_introspection_xml() {
  return R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
  </interface>
</node>)xml";
}

namespace {

// Returns a new floating empty array on each call; put sinks each one, so every field owns its own
// array.
GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

shell::Expected<ItemProperties> item_properties(const shell::TraySpec& spec,
                                                const std::string& menu_path,
                                                const std::optional<std::string>& icon_theme_path) {
  // The status bar has neither a text beside the icon nor a way to recolour it; SNI's Title is
  // the item's name, which panels show in lists of items, so it carries the tooltip text.
  if (spec.title) return shell::Error{"the status bar shows no title next to the icon"};
  if (spec.icon_as_template) return shell::Error{"the status bar cannot recolour a template icon"};
  // Given an explicit length, g_utf8_validate also fails on an embedded NUL, so a string that
  // c_str() would cut short is refused rather than sent truncated.
  for (const std::string* text : {&spec.id, &spec.tooltip, &spec.icon.name}) {
    if (!g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr)) {
      return shell::Error{"the tray's id, tooltip and icon name must be UTF-8 text"};
    }
  }
  for (const auto& image : spec.icon.images) {
    if (auto checked = check_pixmap_image(image); !checked) return checked.error();
  }
  // Sunk here so the count below can read it; put later sinks it again, which only adds a
  // reference that the map shares with pixmaps.
  const glib::GVariantPtr pixmaps(g_variant_ref_sink(icon_pixmaps(spec.icon)));
  // Counted after conversion rather than from spec.icon.images, because the error allows that
  // images may turn into no pixmap at all.
  if (spec.icon.name.empty() && g_variant_n_children(pixmaps.get()) == 0) {
    return shell::Error{"the tray icon has neither a name nor a picture small enough to send"};
  }

  ItemProperties properties;
  // Sinks each floating variant so the map holds the only owning reference; emplace keeps the
  // first value if a name were put twice.
  auto put = [&properties](const char* name, GVariant* value) {
    properties.emplace(name, glib::GVariantPtr(g_variant_ref_sink(value)));
  };
  put("Category", g_variant_new_string("ApplicationStatus"));
  put("Id", g_variant_new_string(spec.id.c_str()));
  put("Title", g_variant_new_string(spec.tooltip.c_str()));
  put("Status", g_variant_new_string("Active"));
  put("WindowId", g_variant_new_int32(0));
  put("IconName", g_variant_new_string(spec.icon.name.c_str()));
  // Where the icon is installed when the desktop does not know the place, as in a build tree.
  if (icon_theme_path) put("IconThemePath", g_variant_new_string(icon_theme_path->c_str()));
  put("IconPixmap", pixmaps.get());
  put("OverlayIconName", g_variant_new_string(""));
  put("OverlayIconPixmap", no_pixmaps());
  put("AttentionIconName", g_variant_new_string(""));
  put("AttentionIconPixmap", no_pixmaps());
  put("AttentionMovieName", g_variant_new_string(""));
  // The tooltip's fields are icon name, pixmaps, title and body; the text goes as the title, with
  // the other parts empty.
  put("ToolTip", g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), spec.tooltip.c_str(), ""));
  put("ItemIsMenu", g_variant_new_boolean(spec.menu_on_left_click));
  put("Menu", g_variant_new_object_path(menu_path.c_str()));
  return properties;
}

}  // namespace veq::status_notifier
