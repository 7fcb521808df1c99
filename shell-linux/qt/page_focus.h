#pragma once

#include <QtWebEngineWidgets/QWebEngineView>

namespace veq::qt {

// The keyboard focus that reaches the web view other than by a click or Tab in it (the window
// opening or activated, a menu or the notice bar closed, F6) goes on to the page's control that
// holds it, reported anew, or to the page's first control; once the page is there, when it is
// still loading. Main thread only.
void lead_focus_into_page(QWebEngineView& view);

// After the page handed the focus on (forward when `next`): when nothing else in the window took
// it, it goes round into the page's first (or last) control, as a Tab into the view from
// outside does, never resting on the view itself.
void lead_focus_round(QWebEngineView& view, bool next);

// The view's own widget, a nameless container for screen readers, is never reported as a stop
// of the focus: the page's control reports it (or the view does, when the page has none). Once,
// before the first window.
void keep_view_focus_unreported();

}  // namespace veq::qt
