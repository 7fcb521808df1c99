#pragma once

#include <gtk/gtk.h>

#include <string>

#include "base/glib_ptr.h"

namespace veq::gtk {

// What a window tells screen readers without showing anything: an accessible of its own under
// the window's, in the role of a notification. Each message becomes its name and it appears
// (its showing state turns on), which the desktop's screen readers present at once; ATK's own
// announcement is not spoken by the screen reader of Debian 12. Main thread only.
class Announcer {
 public:
  explicit Announcer(GtkWindow* window);
  void announce(const std::string& text);

 private:
  glib::GObjectPtr<AtkObject> message_;
};

}  // namespace veq::gtk
