#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "url/url.h"

namespace veq::gtk {

// Draws the shell's own pages without the engine's GL compositor, and every other page with it
// where a GPU draws it. Called with the address the view is about to load first, and with each
// page it commits; an address that cannot be read counts as another page.
void draw_page(WebKitWebView* view, const std::optional<url::Url>& page);

// Where no page is ever drawn with the compositor (no GPU), tells the engine so while it lives.
// The engine reads it once, when the first web context is made, and then prepares no GL for a
// compositor (the launcher paints about 30 ms sooner). It lives only around that call: the
// engine's later processes and the programs the shell starts (a browser) do not inherit it.
class CompositorUnusedNotice {
 public:
  CompositorUnusedNotice();
  ~CompositorUnusedNotice();
  CompositorUnusedNotice(const CompositorUnusedNotice&) = delete;
  CompositorUnusedNotice& operator=(const CompositorUnusedNotice&) = delete;

 private:
  bool given_ = false;
};

}  // namespace veq::gtk
