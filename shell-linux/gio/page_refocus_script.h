#pragma once

namespace veq::gio {

// For either engine's window. The view takes the focus other than by Tab or a click (a menu or
// the notice bar closed, F6, the window activated): the page's control that holds the focus is
// focused anew, so that its focus is reported again, or the page's first control takes it when
// none does. Its answer: whether a control of the page has the focus now.
inline constexpr const char* REFOCUS_SCRIPT = R"(
(() => {
  const held = document.activeElement;
  if (held && held !== document.body && held !== document.documentElement) {
    held.blur();
    held.focus({preventScroll: true});
    return true;
  }
  const first = [...document.querySelectorAll(
      'input, button, select, textarea, a[href], [tabindex]')].find(
      e => e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0);
  if (first) first.focus();
  return first !== undefined;
})();
)";

}  // namespace veq::gio
